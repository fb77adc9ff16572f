#pragma once

// The number part of the JSON reader.

#include <cstdint>

#include "json/json_value.h"

namespace kirvane::json {

// One number literal as read: its form and value.
struct NumberLiteral {
  NumberForm form = NumberForm::unsigned_integer;
  std::uint64_t u64 = 0;
  std::int64_t i64 = 0;
  double f64 = 0;
};

// The reading rules of read_json_number, with the result as a literal.
bool read_number_literal(const char*& cursor, const char* end, NumberLiteral& out);

// Reads the JSON number literal that starts at cursor and moves cursor past
// it. Integer literals that fit become unsigned or negative integers; "-0",
// literals with a fraction or exponent and integers beyond 64 bits become
// correctly rounded doubles, underflow giving zero. Stores the number in out,
// or returns false for a malformed literal or one beyond the double range.
bool read_json_number(const char*& cursor, const char* end, JsonValue& out);

}  // namespace kirvane::json
