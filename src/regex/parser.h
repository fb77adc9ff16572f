// Pattern text -> syntax tree. Rejects everything outside the dialect
// (look-around, back-references, bad escapes, unbalanced groups, ...).
// Works with explicit stacks only, so deep nesting cannot overflow the
// machine stack; the nesting limit is checked by check_nesting afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "regex/ast.h"

namespace kirvane::regex {

std::optional<Ast> parse(std::string_view pattern, std::string& error);

// Depth of the tree: groups, repetitions, concatenations and alternations
// of two or more parts, bracket classes, unions of two or more items and
// set operations each add one level. Fails when the depth exceeds `limit`.
bool check_nesting(const Ast& ast, std::uint32_t limit, std::string& error);

}  // namespace kirvane::regex
