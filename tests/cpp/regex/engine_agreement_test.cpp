// The lazy DFA answers yes/no questions and the backtracker finds matches
// on its own, so both must agree with the automaton simulation everywhere. Random small patterns over a few
// characters (ASCII, non-ASCII, line breaks) and random haystacks probe
// the combinations of classes, repetitions, anchors and word boundaries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/backtracker.h"
#include "regex/compiler.h"
#include "regex/lazy_dfa.h"
#include "regex/parser.h"
#include "regex/pike_vm.h"
#include "regex/translate.h"
#include "unicode/utf8.h"

// GCC 12 reports a false -Wrestrict overlap inside std::string appends at -O2.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace kirvane::regex {
namespace {

std::optional<Program> build(const std::string& pattern) {
  std::string error;
  std::optional<Ast> ast = parse(pattern, error);
  if (!ast) return std::nullopt;
  std::optional<Hir> hir = translate(*ast, error);
  if (!hir) return std::nullopt;
  std::optional<Program> program = compile_program(*hir, 1 << 20, error);
  // Ids key the per-thread DFA caches; keep clear of those of compiled Regex objects.
  static std::uint64_t next_id = std::uint64_t{1} << 40;
  if (program) program->id = next_id++;
  return program;
}

class RandomPatterns {
 public:
  explicit RandomPatterns(unsigned seed) : rng_(seed) {}

  std::string pattern() {
    std::string out;
    if (pick(4) == 0) out += flags_[pick(std::size(flags_))];
    int parts = 1 + pick(4);
    for (int i = 0; i < parts; ++i) out += piece(2);
    if (pick(5) == 0) {
      out += '|';
      out += piece(1);
    }
    return out;
  }

  std::string haystack() {
    static const char* const kChars[] = {"a", "b", " ", "\n", "\r", "\xC3\xA9", "_", "1"};
    std::string out;
    int n = pick(9);
    for (int i = 0; i < n; ++i) out += kChars[pick(std::size(kChars))];
    return out;
  }

 private:
  int pick(std::size_t n) { return static_cast<int>(rng_() % n); }

  std::string piece(int depth) {
    static const char* const kAtoms[] = {"a", "b", ".", "[ab]", "[^a]", "\\w", "\\W", "\\s", "\\d",
                                         "\xC3\xA9", "\\b", "\\B", "^", "$", "\\A", "\\z", "\\<",
                                         "\\>", "\\b{start-half}", "(?-u:\\b)", "(?i)A", "\\n", ""};
    static const char* const kRepeats[] = {"", "", "*", "+", "?", "{1,2}", "*?", "+?", "{2}"};
    std::string atom;
    if (depth > 0 && pick(4) == 0) {
      atom = "(";
      atom += piece(depth - 1);
      if (pick(2)) {
        atom += '|';
        atom += piece(depth - 1);
      }
      atom += ')';
    } else {
      atom = kAtoms[pick(std::size(kAtoms))];
    }
    std::string repeat = kRepeats[pick(std::size(kRepeats))];
    if (atom.empty() || atom == "(?i)A") return atom;
    atom += repeat;
    return atom;
  }

  std::mt19937 rng_;
  const char* flags_[4] = {"(?m)", "(?s)", "(?mR)", "(?i)"};
};

TEST(EngineAgreement, DfaAnswersLikeTheVm) {
  RandomPatterns gen(20240531);
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string pattern = gen.pattern();
    std::optional<Program> program = build(pattern);
    if (!program) continue;
    for (int h = 0; h < 8; ++h) {
      std::string haystack = gen.haystack();
      for (std::size_t from = 0; from <= haystack.size(); ++from) {
        if (!unicode::utf8::is_boundary(haystack, from)) continue;
        ASSERT_EQ(backtrack_search(*program, haystack, from), pike_vm_search(*program, haystack, from, false))
            << "pattern /" << pattern << "/ on \"" << haystack << "\" from " << from;
        std::optional<bool> dfa = dfa_has_match(*program, haystack, from);
        if (!dfa) continue;
        bool vm = pike_vm_search(*program, haystack, from, true).has_value();
        ++compared;
        ASSERT_EQ(*dfa, vm) << "pattern /" << pattern << "/ on \"" << haystack << "\" from " << from;
        // The earliest evidence and the leftmost-first search agree too.
        ASSERT_EQ(vm, pike_vm_search(*program, haystack, from, false).has_value()) << pattern;
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace kirvane::regex
