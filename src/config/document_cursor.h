// Tokens of the configuration document: strict JSON strings, numbers and
// literals, and the skipping of values the reader does not use. The first
// failure is kept as a `ConfigError`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/config_error.h"

namespace kirvane::config {

// The lexical parts of a JSON number that the integer fields judge.
struct NumberToken {
  std::string_view integer_digits;  // without sign, fraction and exponent
  bool negative = false;
  bool fraction = false;
  bool exponent = false;
};

class DocumentCursor {
 public:
  explicit DocumentCursor(std::string_view text) : text_(text) {}

  void skip_white_space();
  bool at_end() const { return pos_ == text_.size(); }
  // The next byte, or '\0' at the end (a byte no valid value starts with).
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  // Consumes `c` if it is the next byte.
  bool consume(char c);
  // Does the rest of the text start with `word`?
  bool looking_at(std::string_view word) const;

  // Each reads one token at the current position (which must be the token's
  // first byte for strings and numbers) or records a failure.
  bool read_string(std::string& out);
  bool read_number(NumberToken& out);
  bool read_literal(std::string_view word);
  // Skips one well-formed value of any kind and any depth, iteratively.
  bool skip_value();

  std::size_t position() const { return pos_; }

  // Records the first failure, about the byte at `offset`, and returns
  // false. The message says what went wrong; the reader adds where.
  bool fail(ConfigErrorKind kind, std::size_t offset, std::string what);
  // A syntax failure at the current position.
  bool fail_syntax(std::string_view what);
  ConfigError& error() { return error_; }

 private:
  bool skip_scalar();
  bool skip_key_and_colon();

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string scratch_;  // strings read while skipping
  ConfigError error_;
};

}  // namespace kirvane::config
