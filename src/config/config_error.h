// Why a configuration document was rejected. configureNative only answers
// `false`; the reason is for checkConfig, tests and diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kirvane::config {

enum class ConfigErrorKind : std::uint8_t {
  none,
  syntax,              // not one well-formed JSON value, or text after it
  wrong_type,          // a value of another JSON kind than the field takes
  null_not_allowed,    // null where only scope and keepAfter accept it
  not_plain_integer,   // a minus sign, a fraction or an exponent
  out_of_range,        // an integer above the field's range
  duplicate_key,       // a listed key twice in one object
  missing_pattern,     // a masking rule without its pattern
  too_many_elements,   // a positional record longer than its field list
  bad_redact_pattern,  // a redaction pattern that does not compile
  bad_mask_rule,       // a masking rule whose pattern does not compile
};

std::string_view to_string(ConfigErrorKind kind);

struct ConfigError {
  ConfigErrorKind kind = ConfigErrorKind::none;
  std::string message;      // where and what, for people, on one line
  std::size_t offset = 0;   // byte offset into the document that it concerns
};

// A value, or the reason there is none.
template <class T>
struct ConfigResult {
  std::optional<T> value;
  ConfigError error;

  bool ok() const { return value.has_value(); }
};

}  // namespace kirvane::config
