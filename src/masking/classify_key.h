// The verdict on one object key: masked by a rule, sensitive, or plain.
#pragma once

#include <cstdint>
#include <string_view>

#include "config/active_config.h"
#include "config/compiled_mask_rule.h"

namespace kirvane::masking {

enum class KeyVerdictKind : std::uint8_t { Plain, Sensitive, MaskRule };

struct KeyVerdict {
  KeyVerdictKind kind = KeyVerdictKind::Plain;
  // The first rule whose pattern matched; set only for MaskRule.
  const config::CompiledMaskRule* rule = nullptr;
};

// Rules first, in order, on the key as it is; then, while sanitize is on, the
// lower-cased key against every sensitive name as a substring.
KeyVerdict classify_key(const config::ConfigView& view, std::string_view key);

}  // namespace kirvane::masking
