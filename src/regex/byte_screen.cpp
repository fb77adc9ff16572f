#include "regex/byte_screen.h"

#include <algorithm>

#include "regex/program.h"
#include "regex/regex.h"

namespace kirvane::regex {

ByteScreen ByteScreen::build(std::span<const Regex> patterns) {
  ByteScreen screen;
  if (patterns.size() > kMostPatterns) return screen;
  screen.usable_ = true;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const auto bit = static_cast<std::uint8_t>(1u << i);
    const SearchHints& hints = patterns[i].program_->hints;
    bool literals_known = !hints.anchors.empty();
    for (const ScanLiteral& l : hints.anchors) literals_known = literals_known && !l.bytes.empty();
    if (literals_known) {
      // Every match holds one of the literals, so one of their rarest
      // bytes: each byte that the literal's test accepts there (a folded
      // letter in either case), and is at least as long as the shortest.
      screen.shortest_[i] = hints.anchors.front().bytes.size();
      for (const ScanLiteral& l : hints.anchors) screen.shortest_[i] = std::min(screen.shortest_[i], l.bytes.size());
      for (const ScanLiteral& l : hints.anchors) {
        const auto value = static_cast<unsigned char>(l.bytes[l.first]);
        const auto fold = static_cast<unsigned char>(l.fold[l.first]);
        for (std::size_t b = 0; b < 256; ++b) {
          if ((b | fold) == value) screen.needs_[b] |= bit;
        }
      }
    } else if (hints.run_length > 0) {
      // Every match holds a run of these bytes, so at least one of them,
      // and is at least as long as the run.
      screen.shortest_[i] = hints.run_length;
      for (std::size_t b = 0; b < 256; ++b) {
        if (hints.run_bytes[b]) screen.needs_[b] |= bit;
      }
    } else {
      screen.always_ |= bit;
    }
  }
  return screen;
}

}  // namespace kirvane::regex
