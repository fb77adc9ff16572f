#include "config/config_error.h"

namespace kirvane::config {

std::string_view to_string(ConfigErrorKind kind) {
  switch (kind) {
    case ConfigErrorKind::none: return "none";
    case ConfigErrorKind::syntax: return "syntax";
    case ConfigErrorKind::wrong_type: return "wrong_type";
    case ConfigErrorKind::null_not_allowed: return "null_not_allowed";
    case ConfigErrorKind::not_plain_integer: return "not_plain_integer";
    case ConfigErrorKind::out_of_range: return "out_of_range";
    case ConfigErrorKind::duplicate_key: return "duplicate_key";
    case ConfigErrorKind::missing_pattern: return "missing_pattern";
    case ConfigErrorKind::too_many_elements: return "too_many_elements";
    case ConfigErrorKind::bad_redact_pattern: return "bad_redact_pattern";
    case ConfigErrorKind::bad_mask_rule: return "bad_mask_rule";
  }
  return "unknown";
}

}  // namespace kirvane::config
