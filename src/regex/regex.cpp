#include "regex/regex.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "regex/backtracker.h"
#include "regex/compiler.h"
#include "regex/lazy_dfa.h"
#include "regex/parser.h"
#include "regex/pike_vm.h"
#include "regex/program.h"
#include "regex/translate.h"

namespace kirvane::regex {
namespace {

// False when the literal that every match contains is absent from
// haystack[from..]: then nothing can match there.
bool may_contain_match(const Program& program, std::string_view haystack, std::size_t from) {
  const std::string& required = program.hints.required;
  if (required.empty()) return true;
  if (from > haystack.size()) return false;
  return memmem(haystack.data() + from, haystack.size() - from, required.data(), required.size()) !=
         nullptr;
}

// Whether a match starts at or after `from`: the DFA answers when it can,
// the VM otherwise.
bool has_match_from(const Program& program, std::string_view haystack, std::size_t from) {
  if (std::optional<bool> answer = dfa_has_match(program, haystack, from)) return *answer;
  return pike_vm_search(program, haystack, from, true).has_value();
}

// The leftmost-first match at or after `from`; the DFA first rules out
// haystacks without one, the common case for log text, then the
// backtracker serves short haystacks and the VM the others.
std::optional<Match> find_from(const Program& program, std::string_view haystack, std::size_t from) {
  if (std::optional<bool> answer = dfa_has_match(program, haystack, from); answer && !*answer) {
    return std::nullopt;
  }
  if (backtracker_fits(program, haystack.size() - std::min(from, haystack.size()))) {
    return backtrack_search(program, haystack, from);
  }
  return pike_vm_search(program, haystack, from, false);
}

std::uint64_t next_program_id() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace

Regex::Regex(std::shared_ptr<const Program> program) : program_(std::move(program)) {}

std::optional<Regex> Regex::compile(std::string_view pattern, std::string* error,
                                    const Limits& limits) {
  std::string local;
  std::string& message = error ? *error : local;
  std::optional<Ast> ast = parse(pattern, message);
  if (!ast) return std::nullopt;
  if (!check_nesting(*ast, limits.max_nesting, message)) return std::nullopt;
  std::optional<Hir> hir = translate(*ast, message);
  if (!hir) return std::nullopt;
  std::optional<Program> program = compile_program(*hir, limits.max_program_bytes, message);
  if (!program) return std::nullopt;
  program->id = next_program_id();
  return Regex(std::make_shared<const Program>(std::move(*program)));
}

bool Regex::is_match(std::string_view haystack) const {
  if (!may_contain_match(*program_, haystack, 0)) return false;
  return has_match_from(*program_, haystack, 0);
}

std::optional<Match> Regex::find_at(std::string_view haystack, std::size_t from) const {
  if (!may_contain_match(*program_, haystack, from)) return std::nullopt;
  return find_from(*program_, haystack, from);
}

bool Regex::replace_all(std::string_view haystack, std::string_view replacement,
                        std::string& out) const {
  if (!may_contain_match(*program_, haystack, 0)) return false;
  bool any = false;
  std::size_t copied = 0;
  std::size_t at = 0;
  std::optional<std::size_t> last_end;
  while (at <= haystack.size()) {
    std::optional<Match> m = find_from(*program_, haystack, at);
    if (!m) break;
    if (m->start == m->end && last_end == m->end) {
      // No empty match right where the previous match ended: look again
      // one byte further.
      if (at >= haystack.size()) break;
      m = find_from(*program_, haystack, at + 1);
      if (!m) break;
    }
    out.append(haystack.data() + copied, m->start - copied);
    out.append(replacement);
    copied = m->end;
    any = true;
    at = m->end;
    last_end = m->end;
  }
  if (any) out.append(haystack.data() + copied, haystack.size() - copied);
  return any;
}

std::size_t Regex::group_count() const { return program_->slot_count / 2; }

std::optional<std::vector<std::optional<Match>>> Regex::captures_at(std::string_view haystack,
                                                                     std::size_t from) const {
  std::vector<std::size_t> slots(program_->slot_count, kNoPosition);
  if (!pike_vm_search(*program_, haystack, from, false, slots)) return std::nullopt;
  std::vector<std::optional<Match>> groups(group_count());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (slots[2 * g] != kNoPosition && slots[2 * g + 1] != kNoPosition) {
      groups[g] = Match{slots[2 * g], slots[2 * g + 1]};
    }
  }
  return groups;
}

}  // namespace kirvane::regex
