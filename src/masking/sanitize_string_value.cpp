#include "masking/sanitize_string_value.h"

#include <utility>

#include "masking/markers.h"
#include "masking/strip_ansi.h"
#include "masking/truncate.h"

namespace kirvane::masking {

std::string sanitize_string_value(const config::ConfigView& view, std::string value) {
  value = strip_ansi(std::move(value));
  // Redaction comes before the cut: a secret that straddles the cut point
  // would otherwise keep its first part, no longer matching on its own.
  if (view.config->sanitize && !view.redactPatterns.empty()) {
    // Each pattern reads the previous one's output, "[REDACTED]" texts
    // included.
    std::string replaced;
    for (const regex::Regex& pattern : view.redactPatterns) {
      if (pattern.replace_all(value, kRedacted, replaced)) {
        value.swap(replaced);
        replaced.clear();
      }
    }
  }
  return truncate_to_bytes(std::move(value), view.config->maxStringLength);
}

}  // namespace kirvane::masking
