// What becomes of a property's value once its key has a verdict. Both
// walkers follow this; under MaskRule and Sensitive the value is never
// descended into.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_records.h"
#include "masking/classify_key.h"

namespace kirvane::masking {

enum class ValueTreatment : std::uint8_t {
  Walk,        // Plain: walk the value one level deeper as usual
  Redact,      // replace the value, whatever it is, by "[REDACTED]"
  MaskString,  // mask_matched_string with the verdict's rule spec
};

// Inline: both walks ask it for every entry.
inline ValueTreatment value_treatment(const KeyVerdict& verdict, bool value_is_string) {
  switch (verdict.kind) {
    case KeyVerdictKind::Plain: return ValueTreatment::Walk;
    case KeyVerdictKind::Sensitive: return ValueTreatment::Redact;
    case KeyVerdictKind::MaskRule: break;
  }
  return value_is_string ? ValueTreatment::MaskString : ValueTreatment::Redact;
}

// A string under a key matched by a masking rule: escape sequences removed,
// then masked by `spec`. Neither truncated nor redacted afterwards.
std::string mask_matched_string(const config::MaskSpec& spec, std::string value);

// The same, appended to `out`; `stripped` is scratch for the text without
// its escape sequences.
void append_masked_string(const config::MaskSpec& spec, std::string_view value,
                          std::string& stripped, std::string& out);

}  // namespace kirvane::masking
