// Syntax tree -> HIR. Applies the flags recorded on each node: case
// folding of literals and classes, Unicode or ASCII meanings of the Perl
// classes and word boundaries, line modes of the anchors and the dot, and
// the swap of greed. Enforces what Unicode mode off may not express.
#pragma once

#include <optional>
#include <string>

#include "regex/ast.h"
#include "regex/hir.h"

namespace kirvane::regex {

std::optional<Hir> translate(const Ast& ast, std::string& error);

}  // namespace kirvane::regex
