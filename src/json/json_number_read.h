#pragma once

// The number part of the JSON reader.

#include <cstdint>
#include <string_view>

#include "json/json_value.h"

namespace kirvane::json {

// One number literal as read: its form and value.
struct NumberLiteral {
  NumberForm form = NumberForm::unsigned_integer;
  std::uint64_t u64 = 0;
  std::int64_t i64 = 0;
  double f64 = 0;
  // floating only: the literal is written back exactly as it stands, and
  // f64 was left unread (see read_number_literal).
  bool as_written = false;
};

// The reading rules of read_json_number, with the result as a literal.
// Without `value_needed`, a literal with a fraction that is already the
// text its double is written as (see is_written_as_is) is only marked
// as_written: its value is read when asked for, with read_double_literal;
// and an integer's form is told without its value.
bool read_number_literal(const char*& cursor, const char* end, NumberLiteral& out, bool value_needed = true);

// The double of a well-formed literal that read_number_literal read as
// floating.
double read_double_literal(std::string_view literal) noexcept;

// Reads the JSON number literal that starts at cursor and moves cursor past
// it. Integer literals that fit become unsigned or negative integers; "-0",
// literals with a fraction or exponent and integers beyond 64 bits become
// correctly rounded doubles, underflow giving zero. Stores the number in out,
// or returns false for a malformed literal or one beyond the double range.
bool read_json_number(const char*& cursor, const char* end, JsonValue& out);

}  // namespace kirvane::json
