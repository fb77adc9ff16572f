// Small UTF-8 helpers for the engine: encoding a scalar value, decoding the
// character after or before a byte offset, and the boundary test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "unicode/utf8.h"

namespace kirvane::regex::utf8 {

inline bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// True when `at` does not fall inside a character (the ends included).
inline bool is_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() ||
         !is_continuation(static_cast<unsigned char>(text[at]));
}

inline void append(char32_t c, std::string& out) { unicode::utf8::append(c, out); }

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
  if (at >= text.size()) return {kInvalid, 0};
  unicode::utf8::Decoded d = unicode::utf8::decode(text, at);
  return {d.valid ? d.code_point : kInvalid, d.length};
}

// Decodes the character that ends at `at` (kInvalid at the start or when the
// bytes before `at` are not a complete character).
inline char32_t decode_last(std::string_view text, std::size_t at) {
  if (at == 0 || at > text.size()) return kInvalid;
  unicode::utf8::Decoded d = unicode::utf8::decode_before(text, at);
  return d.valid ? d.code_point : kInvalid;
}

}  // namespace kirvane::regex::utf8
