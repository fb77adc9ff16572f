#pragma once

// Writes JsonValue trees as compact JSON text: no spaces, keys in byte order.

#include <string>
#include <string_view>

#include "json/json_value.h"

namespace kirvane::json {

// Appends the compact JSON text of value to out. Walks the tree with an
// explicit stack, so any depth is fine.
void write_json(const JsonValue& value, std::string& out);

// Appends text as one quoted JSON string: '"' and '\' escaped, the control
// bytes as \b \t \n \f \r or \u00xx, every other byte copied unchanged.
void write_json_string(std::string_view text, std::string& out);

// The same without the quotes.
void write_json_string_body(std::string_view text, std::string& out);

// Appends a double: the shortest digits that read back exactly, in plain
// form for decimal exponents -5..15 (always with a fraction: 1.0, 0.5) and in
// exponent form otherwise (1e-6, 1.5e+16); a non-finite double as null.
void write_json_double(double value, std::string& out);

}  // namespace kirvane::json
