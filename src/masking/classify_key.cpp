#include "masking/classify_key.h"

#include <string>

#include "unicode/unicode.h"

namespace kirvane::masking {
namespace {

// Lower-cased keys are built in a per-thread buffer, so judging a key does
// not allocate once the buffer has grown; an unusually long key does not
// keep its memory.
constexpr std::size_t kKeptBufferBytes = 4096;

bool contains_sensitive_name(const config::SensitiveKeySet& names,
                             std::string_view key) {
  thread_local std::string lowered;
  lowered.clear();
  unicode::append_lower(key, lowered);
  bool found = false;
  for (const std::string& name : names) {
    if (lowered.find(name) != std::string::npos) {
      found = true;
      break;
    }
  }
  if (lowered.capacity() > kKeptBufferBytes) std::string().swap(lowered);
  return found;
}

}  // namespace

KeyVerdict classify_key(const config::ConfigView& view, std::string_view key) {
  for (const config::CompiledMaskRule& rule : view.rules) {
    if (rule.compiledPattern.is_match(key)) return {KeyVerdictKind::MaskRule, &rule};
  }
  if (!view.config->sanitize || view.sensitiveKeys->empty()) return {};
  if (contains_sensitive_name(*view.sensitiveKeys, key)) {
    return {KeyVerdictKind::Sensitive, nullptr};
  }
  return {};
}

}  // namespace kirvane::masking
