#include "masking/strip_ansi.h"

#include <cstring>
#include <optional>

#include "config/pattern_limits.h"
#include "config/write_once_cell.h"

namespace kirvane::masking {
namespace {

constinit config::WriteOnceCell<std::optional<regex::Regex>> escape_cell;

}  // namespace

bool may_hold_escape_sequence(std::string_view text) noexcept {
  if (text.empty()) return false;
  if (std::memchr(text.data(), '\x1b', text.size()) != nullptr) return true;
  // U+009B is C2 9B; look for its second byte, then check the first.
  const char* p = text.data();
  const char* end = p + text.size();
  while ((p = static_cast<const char*>(std::memchr(p, '\x9b', static_cast<std::size_t>(end - p))))) {
    if (p != text.data() && p[-1] == '\xc2') return true;
    ++p;
  }
  return false;
}

const regex::Regex* escape_sequence_regex() {
  const std::optional<regex::Regex>& compiled = escape_cell.get_or_fill([] {
    return regex::Regex::compile(kEscapeSequencePattern, nullptr,
                                 config::kPatternLimits);
  });
  return compiled ? &*compiled : nullptr;
}

bool strip_ansi_into(std::string_view text, std::string& out) {
  if (!may_hold_escape_sequence(text)) return false;
  const regex::Regex* pattern = escape_sequence_regex();
  if (pattern == nullptr) return false;
  out.clear();
  return pattern->replace_all(text, "", out);
}

std::string strip_ansi(std::string text) {
  std::string stripped;
  if (!strip_ansi_into(text, stripped)) return text;
  return stripped;
}

}  // namespace kirvane::masking
