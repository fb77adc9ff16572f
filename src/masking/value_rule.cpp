#include "masking/value_rule.h"

#include <utility>

#include "masking/apply_mask_spec.h"
#include "masking/strip_ansi.h"

namespace kirvane::masking {

std::string mask_matched_string(const config::MaskSpec& spec, std::string value) {
  std::string stripped;
  std::string out;
  append_masked_string(spec, value, stripped, out);
  return out;
}

void append_masked_string(const config::MaskSpec& spec, std::string_view value,
                          std::string& stripped, std::string& out) {
  if (strip_ansi_into(value, stripped)) value = stripped;
  append_mask_spec(value, spec, out);
}

}  // namespace kirvane::masking
