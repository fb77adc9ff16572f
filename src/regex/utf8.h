// Small UTF-8 helpers for the engine: encoding a scalar value, decoding the
// character after or before a byte offset, and the boundary test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kirvane::regex::utf8 {

inline bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// True when `at` does not fall inside a character (the ends included).
inline bool is_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() ||
         !is_continuation(static_cast<unsigned char>(text[at]));
}

inline std::size_t encode(char32_t c, unsigned char* out);

inline void append(char32_t c, std::string& out) {
  unsigned char bytes[4];
  std::size_t n = encode(c, bytes);
  out.append(reinterpret_cast<const char*>(bytes), n);
}

// Writes the encoding of `c` to `out` (room for 4 bytes) and returns its
// length.
inline std::size_t encode(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

inline constexpr char32_t kInvalid = 0xFFFFFFFF;

struct Decoded {
  char32_t c;        // kInvalid when the bytes are not a valid encoding
  std::size_t size;  // bytes consumed (at least 1 when not at the end)
};

// Decodes the character that starts at `at`.
inline Decoded decode(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (at >= text.size()) return {kInvalid, 0};
  unsigned char b0 = byte(at);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len;
  char32_t c;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return {kInvalid, 1};
  }
  if (at + len > text.size()) return {kInvalid, 1};
  for (std::size_t i = 1; i < len; ++i) {
    unsigned char b = byte(at + i);
    if (!is_continuation(b)) return {kInvalid, 1};
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kInvalid, 1};
  return {c, len};
}

// Decodes the character that ends at `at` (kInvalid at the start or when the
// bytes before `at` are not a complete character).
inline char32_t decode_last(std::string_view text, std::size_t at) {
  if (at == 0 || at > text.size()) return kInvalid;
  std::size_t start = at - 1;
  std::size_t limit = at >= 4 ? at - 4 : 0;
  while (start > limit && is_continuation(static_cast<unsigned char>(text[start]))) --start;
  Decoded d = decode(text, start);
  return start + d.size == at ? d.c : kInvalid;
}

}  // namespace kirvane::regex::utf8
