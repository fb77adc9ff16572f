#include "masking/sanitize_string_value.h"

#include "masking/markers.h"
#include "masking/strip_ansi.h"
#include "masking/truncate.h"

namespace kirvane::masking {

CleanedText clean_string_value(const config::ConfigView& view, std::string_view value,
                               StringScratch& scratch) {
  std::string_view text = value;
  if (strip_ansi_into(text, scratch.stripped)) text = scratch.stripped;
  // Whether the cut applies is settled before redaction: a value within the
  // limit is never cut, whatever redaction makes of it. Redaction reads the
  // whole value, so no part of a secret that straddles the cut point shows.
  const std::uint64_t limit = view.config->maxStringLength;
  const bool over_limit = text.size() > limit;
  if (view.config->sanitize) {
    // Each pattern reads the previous one's output, "[REDACTED]" texts
    // included: the latest result lives in `redacted`, `spare` takes the
    // next one.
    for (const regex::Regex& pattern : view.redactPatterns) {
      scratch.spare.clear();
      if (pattern.replace_all(text, kRedacted, scratch.spare)) {
        scratch.redacted.swap(scratch.spare);
        text = scratch.redacted;
      }
    }
  }
  if (!over_limit || text.size() <= limit) return CleanedText{text, false};
  return CleanedText{text.substr(0, kept_prefix_length(text, limit)), true};
}

std::string sanitize_string_value(const config::ConfigView& view, std::string value) {
  StringScratch scratch;
  const CleanedText cleaned = clean_string_value(view, value, scratch);
  if (cleaned.text.data() == value.data()) {
    value.resize(cleaned.text.size());
  } else {
    value.assign(cleaned.text);
  }
  if (cleaned.cut) value.append(kEllipsis);
  return value;
}

}  // namespace kirvane::masking
