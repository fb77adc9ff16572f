#include "config/document_cursor.h"

#include <vector>

#include "json/json_string_token.h"

namespace kirvane::config {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

bool DocumentCursor::fail(ConfigErrorKind kind, std::size_t offset, std::string what) {
  if (error_.kind == ConfigErrorKind::none) {
    error_.kind = kind;
    error_.message = std::move(what);
    error_.offset = offset;
  }
  return false;
}

bool DocumentCursor::fail_syntax(std::string_view what) {
  return fail(ConfigErrorKind::syntax, pos_, std::string(what));
}

bool DocumentCursor::read_string(std::string& out) {
  out.clear();
  const char* p = text_.data() + pos_;
  const bool ok = json::read_json_string(p, text_.data() + text_.size(), out);
  pos_ = static_cast<std::size_t>(p - text_.data());
  return ok || fail_syntax("malformed string");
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

bool DocumentCursor::skip_value() {
  // The containers opened while skipping; true marks an object. A skipped
  // value may nest as deep as it likes: it only has to be well-formed.
  std::vector<bool> open;
  std::size_t count = 0;
  for (;;) {
    // Here a value starts.
    skip_white_space();
    bool value_done = false;
    const char c = peek();
    if (c == '{' || c == '[') {
      const bool object = c == '{';
      if (count == open.size()) open.push_back(object);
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
