// The records of the configuration document, with the defaults that apply
// when a key is absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kirvane::config {

// How a string under a key matched by a masking rule is masked. The member
// initialisers are the defaults of a `spec` that is given; a rule without
// any `spec` gets `empty_mask_spec()` instead.
struct MaskSpec {
  bool redact = false;
  std::uint64_t unmaskStart = 0;
  std::uint64_t unmaskEnd = 0;
  std::optional<std::string> scope;
  std::optional<std::string> keepAfter;
  std::string maskChar = "*";
  bool preserveLength = true;

  friend bool operator==(const MaskSpec&, const MaskSpec&) = default;
};

// The MaskSpec of a rule whose `spec` key is missing altogether: no mask
// character and no preserved length, so a matched value becomes empty.
inline MaskSpec empty_mask_spec() {
  MaskSpec spec;
  spec.maskChar.clear();
  spec.preserveLength = false;
  return spec;
}

struct MaskRuleConfig {
  std::string pattern;  // required
  std::string flags;    // option letters i, m, s
  MaskSpec spec = empty_mask_spec();

  friend bool operator==(const MaskRuleConfig&, const MaskRuleConfig&) = default;
};

struct FastSerializeConfig {
  std::vector<std::string> sensitiveFields;
  std::vector<std::string> redactPatterns;
  std::vector<MaskRuleConfig> maskingRules;
  std::uint32_t maxDepth = 10;
  std::uint64_t maxStringLength = 300;
  bool sanitize = true;

  friend bool operator==(const FastSerializeConfig&,
                         const FastSerializeConfig&) = default;
};

}  // namespace kirvane::config
