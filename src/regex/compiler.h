// HIR -> Program. Counted repetitions are expanded into copies of the
// compiled operand; the size of the program (instructions and transition
// tables, in bytes) is checked against the limit before anything is
// copied, so oversized patterns fail without building them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "regex/hir.h"
#include "regex/program.h"

namespace kirvane::regex {

std::optional<Program> compile_program(const Hir& hir, std::size_t max_bytes, std::string& error);

}  // namespace kirvane::regex
