#include "config/document_cursor.h"

#include <array>

namespace kirvane::config {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at `text[pos]` (a byte of 0x80 or
// more), or 0 when it is malformed, overlong, a surrogate or above U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) -> unsigned char {
    return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0;
  };
  const unsigned char lead = byte(0);
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  const unsigned char second = byte(1);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(byte(i))) return 0;
  }
  return length;
}

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void DocumentCursor::skip_white_space() {
  while (!at_end()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

bool DocumentCursor::consume(char c) {
  if (peek() != c || at_end()) return false;
  ++pos_;
  return true;
}

bool DocumentCursor::looking_at(std::string_view word) const {
  return text_.substr(pos_).starts_with(word);
}

bool DocumentCursor::fail(ConfigErrorKind kind, std::string message) {
  if (error_.kind == ConfigErrorKind::none) {
    error_.kind = kind;
    error_.message = std::move(message);
  }
  return false;
}

bool DocumentCursor::fail_syntax(std::string_view what) {
  std::string message = "at byte ";
  message += std::to_string(pos_);
  message += ": ";
  message += what;
  return fail(ConfigErrorKind::syntax, std::move(message));
}

bool DocumentCursor::read_string(std::string& out) {
  out.clear();
  ++pos_;  // the opening quote
  for (;;) {
    // Copy the run of bytes that need no attention in one piece.
    const std::size_t run_start = pos_;
    while (!at_end()) {
      const auto b = static_cast<unsigned char>(text_[pos_]);
      if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
      ++pos_;
    }
    out.append(text_.substr(run_start, pos_ - run_start));
    if (at_end()) return fail_syntax("unterminated string");
    const auto b = static_cast<unsigned char>(text_[pos_]);
    if (b == '"') {
      ++pos_;
      return true;
    }
    if (b == '\\') {
      if (!read_escape(out)) return false;
    } else if (b < 0x20) {
      return fail_syntax("control character in a string");
    } else {
      const std::size_t length = utf8_sequence_length(text_, pos_);
      if (length == 0) return fail_syntax("invalid UTF-8 in a string");
      out.append(text_.substr(pos_, length));
      pos_ += length;
    }
  }
}

bool DocumentCursor::read_hex4(char32_t& out) {
  if (pos_ + 4 > text_.size()) return fail_syntax("short \\u escape");
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[pos_++];
    char32_t digit = 0;
    if (is_digit(c)) {
      digit = static_cast<char32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<char32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<char32_t>(c - 'A' + 10);
    } else {
      return fail_syntax("bad hexadecimal digit in a \\u escape");
    }
    out = out * 16 + digit;
  }
  return true;
}

bool DocumentCursor::read_escape(std::string& out) {
  ++pos_;  // the backslash
  if (at_end()) return fail_syntax("unterminated escape");
  const char c = text_[pos_++];
  switch (c) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': break;
    default: return fail_syntax("unknown escape");
  }
  char32_t unit = 0;
  if (!read_hex4(unit)) return false;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    return fail_syntax("lone trailing surrogate escape");
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (!looking_at("\\u")) return fail_syntax("lone leading surrogate escape");
    pos_ += 2;
    char32_t trail = 0;
    if (!read_hex4(trail)) return false;
    if (trail < 0xDC00 || trail > 0xDFFF) {
      return fail_syntax("leading surrogate escape without its trailing one");
    }
    unit = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
  }
  append_utf8(unit, out);
  return true;
}

bool DocumentCursor::read_number(NumberToken& out) {
  out = NumberToken{};
  out.negative = consume('-');
  const std::size_t digits_start = pos_;
  if (consume('0')) {
    // A leading zero stands alone.
  } else if (is_digit(peek())) {
    while (is_digit(peek())) ++pos_;
  } else {
    return fail_syntax("expected a digit");
  }
  out.integer_digits = text_.substr(digits_start, pos_ - digits_start);
  if (consume('.')) {
    out.fraction = true;
    if (!is_digit(peek())) return fail_syntax("expected a digit after '.'");
    while (is_digit(peek())) ++pos_;
  }
  if (consume('e') || consume('E')) {
    out.exponent = true;
    if (!consume('+')) consume('-');
    if (!is_digit(peek())) return fail_syntax("expected an exponent digit");
    while (is_digit(peek())) ++pos_;
  }
  return true;
}

bool DocumentCursor::read_literal(std::string_view word) {
  if (!looking_at(word)) return fail_syntax("unknown literal");
  pos_ += word.size();
  return true;
}

bool DocumentCursor::skip_scalar() {
  switch (peek()) {
    case '"': return read_string(scratch_);
    case 't': return read_literal("true");
    case 'f': return read_literal("false");
    case 'n': return read_literal("null");
    default: break;
  }
  NumberToken ignored;
  if (peek() == '-' || is_digit(peek())) return read_number(ignored);
  return fail_syntax("expected a value");
}

bool DocumentCursor::skip_key_and_colon() {
  skip_white_space();
  if (peek() != '"') return fail_syntax("expected a key");
  if (!read_string(scratch_)) return false;
  skip_white_space();
  if (!consume(':')) return fail_syntax("expected ':'");
  return true;
}

bool DocumentCursor::skip_value(std::size_t depth) {
  // The containers opened while skipping; true marks an object.
  std::array<bool, kMaxNesting> open{};
  std::size_t count = 0;
  for (;;) {
    // Here a value starts.
    skip_white_space();
    bool value_done = false;
    const char c = peek();
    if (c == '{' || c == '[') {
      if (depth + count >= kMaxNesting) {
        return fail(ConfigErrorKind::too_deep,
                    "more than 127 arrays and objects are open at once");
      }
      const bool object = c == '{';
      open[count++] = object;
      ++pos_;
      skip_white_space();
      if (consume(object ? '}' : ']')) {
        --count;
        value_done = true;
      } else if (object && !skip_key_and_colon()) {
        return false;
      }
    } else {
      if (!skip_scalar()) return false;
      value_done = true;
    }
    // After a complete value: close finished containers, or move on to the
    // next member.
    while (value_done) {
      if (count == 0) return true;
      skip_white_space();
      const bool object = open[count - 1];
      if (consume(',')) {
        if (object && !skip_key_and_colon()) return false;
        value_done = false;
      } else if (consume(object ? '}' : ']')) {
        --count;
      } else {
        return fail_syntax(object ? "expected ',' or '}'" : "expected ',' or ']'");
      }
    }
  }
}

}  // namespace kirvane::config
