// Builds HIR nodes with their length bounds, normalising as it goes:
// concatenations are flattened and adjacent literals merged, empty parts
// dropped, nested alternations flattened, and repetitions of expressions
// that can only match the empty string limited to one iteration.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "regex/hir.h"

namespace kirvane::regex {

class HirBuilder {
 public:
  std::uint32_t empty();
  std::uint32_t literal(std::string bytes);
  std::uint32_t cls(CodePointSet set);
  std::uint32_t look(Look kind);
  std::uint32_t repetition(std::uint32_t sub, std::uint32_t min, std::uint32_t max, bool greedy);
  std::uint32_t capture(std::uint32_t sub, std::uint32_t index);
  std::uint32_t concat(std::span<const std::uint32_t> parts);
  std::uint32_t alternation(std::span<const std::uint32_t> branches);

  Hir finish(std::uint32_t root, std::uint32_t capture_count);

 private:
  std::uint32_t add(HirNode node, std::span<const std::uint32_t> kids = {});
  Hir hir_;
};

}  // namespace kirvane::regex
