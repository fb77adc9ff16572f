// The byte screen may let through a pattern that does not match, but never
// holds back one that does; and it does hold back the patterns of a usual
// configuration on texts without the bytes they need.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/byte_screen.h"
#include "regex/regex.h"
#include "compile_all.h"

namespace kirvane::regex {
namespace {

using test_support::compile_all;

const std::vector<std::string> kPatterns = {
    "[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}",  // a required byte
    "\\b\\d{16}\\b",                                   // a run of a class
    "(?i)bearer\\s+[A-Za-z0-9._~+/=-]+",               // a folded prefix
    "(?i)é(?:lan|tat)",                                // folded beyond ASCII
    "x*",                                              // matches the empty text
    "\\d{3}-\\d{2}",                                   // a required hyphen
    "\\w\\s",                                           // nothing to screen by
    "(?i)kelvin",                                      // K also as the Kelvin sign
};

TEST(ByteScreen, NeverHoldsBackAMatchingPattern) {
  const std::vector<Regex> patterns = compile_all(kPatterns);
  const ByteScreen screen = ByteScreen::build(patterns);
  ASSERT_TRUE(screen.usable());
  const std::vector<std::string> pieces = {
      "a.b@example.org", "BEARER abc", "Bearer\t", "4111111111111111", "\xC3\x89tat", "\xC3\xA9LAN",
      "123-45", "\xE2\x84\xAA" "ELVIN", "x", " ", "@", "b", "\xD9\xA3", "plain words", "é"};
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int parts = static_cast<int>(rng() % 4);
    for (int k = 0; k < parts; ++k) text += pieces[rng() % pieces.size()];
    const std::uint8_t bits = screen.may_match(text);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      if (const std::optional<Match> match = patterns[i].find_at(text, 0)) {
        EXPECT_TRUE((bits >> i) & 1) << kPatterns[i] << " on " << text;
        // Nor by the length it tells.
        EXPECT_GE(match->end - match->start, screen.shortest(i)) << kPatterns[i] << " on " << text;
      }
    }
  }
}

TEST(ByteScreen, HoldsBackPatternsWhoseBytesAreAbsent) {
  const std::vector<Regex> patterns = compile_all(kPatterns);
  const ByteScreen screen = ByteScreen::build(patterns);
  struct Case {
    const char* text;
    std::uint8_t expected;
  };
  // Bits 4 and 6 are the patterns the screen knows nothing about; \d
  // takes digits beyond ASCII, so any byte past it lets bit 1 through.
  const std::vector<Case> cases = {
      {"sent to the queue", 0b1010000},
      {"a bad order", 0b1010100},  // a 'b' may begin "bearer"
      {"order 77", 0b1010010},
      {"order 7-7", 0b1110010},
      {"mail@host", 0b1010001},
      {"\xC3\x89tat", 0b1011010},
      {"", 0b1010000},
  };
  for (const Case& c : cases) EXPECT_EQ(screen.may_match(c.text), c.expected) << c.text;
  // The least lengths of matches the screen knows of: the literal each
  // match holds ('@', "bearer", "élan" or "état" in five bytes, '-',
  // "kelvin") or the run of sixteen digits; none for the others.
  const std::vector<std::size_t> shortest = {1, 16, 6, 5, 0, 1, 0, 6};
  for (std::size_t i = 0; i < shortest.size(); ++i) EXPECT_EQ(screen.shortest(i), shortest[i]) << kPatterns[i];
}

// Texts of 8 bytes and more are screened up to 16 at a time by buckets of
// bytes: never fewer patterns than the table lets through, and the same
// ones when the patterns' bytes fit the buckets exactly.
TEST(ByteScreen, WideStepsAgreeWithTheTable) {
  struct Case {
    std::vector<std::string> patterns;
    bool exact;
  };
  const std::vector<Case> cases = {
      {{kPatterns[0], kPatterns[1], kPatterns[2]}, false},  // \d also takes bytes beyond ASCII
      {{"@", "(?i)bearer", "[0-9]{16}", "key="}, true},
      {{"[a-f]x", "[A-F0-9]y", "%", "\\+z"}, true},
      {kPatterns, false},
  };
  const std::vector<std::string> pieces = {"a.b@example.org", "BEARER abc", "4111111111111111", "\xC3\x89tat",
                                           "123-45", "key=v", "%", "plain words ", "\xD9\xA3", "Fx", "~~~~~"};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    const std::vector<Regex> patterns = compile_all(c.patterns);
    const ByteScreen screen = ByteScreen::build(patterns);
    for (int round = 0; round < 2000; ++round) {
      std::string text;
      const int parts = static_cast<int>(rng() % 8);
      for (int k = 0; k < parts; ++k) text += pieces[rng() % pieces.size()];
      const std::uint8_t table = screen.may_match_by_table(text);
      const std::uint8_t answer = screen.may_match(text);
      EXPECT_EQ(answer & table, table) << text;
      if (c.exact) {
        EXPECT_EQ(answer, table) << c.patterns[0] << " on " << text;
      }
    }
  }
  // The bench's three patterns hold back all three on a long plain text.
  const ByteScreen screen = ByteScreen::build(compile_all(cases[0].patterns));
  EXPECT_EQ(screen.may_match("GET /api/orders?include=items&sort=desc"), 0);
  EXPECT_EQ(screen.may_match("GET /api/orders?include=items&sort=desc&page=2"), 0b010);
}

TEST(ByteScreen, TooManyPatternsMakeNoScreen) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i <= ByteScreen::kMostPatterns; ++i) texts.push_back("lit" + std::to_string(i));
  EXPECT_FALSE(ByteScreen::build(compile_all(texts)).usable());
  texts.pop_back();
  EXPECT_TRUE(ByteScreen::build(compile_all(texts)).usable());
}

}  // namespace
}  // namespace kirvane::regex
