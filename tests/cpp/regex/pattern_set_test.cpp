// The pattern set may report a pattern that does not match, but never
// misses one that does: checked against each pattern's own search on texts
// that hold the rules' literals in both cases, cut, and next to other text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "regex/pattern_set.h"
#include "regex/regex.h"
#include "compile_all.h"

namespace kirvane::regex {
namespace {

// Secret-scanning rules: a vendor's name near an assignment and a token,
// fixed key prefixes, and a few without any literal.
std::vector<std::string> rule_set(const std::vector<std::string>& vendors) {
  std::vector<std::string> rules;
  for (const std::string& v : vendors) {
    rules.push_back("(?i)[\\w.-]{0,50}?(?:" + v +
                    ")(?:[ \\t\\w.-]{0,20})[\\s'\"]{0,3}(?:=|>|:{1,3}=|\\|\\||:|=>|\\?=|,)[\\x60'\"\\s=]{0,5}"
                    "([a-z0-9]{32})(?:[\\x60'\"\\s;]|\\\\[nr]|$)");
  }
  rules.push_back("\\b(?:AKIA|ASIA)[A-Z2-7]{16}\\b");
  rules.push_back("xox[bp]-[0-9]{10,13}");
  rules.push_back("\\d{3}-\\d{2}-\\d{4}");  // no literal: always reported
  rules.push_back("(?i)ab|c");              // a one-byte branch: always reported
  rules.push_back("x*");                    // matches the empty text
  rules.push_back("(?i)é(?:lan|tat)");
  return rules;
}

using test_support::compile_all;

TEST(PatternSet, NeverMissesAMatchingPattern) {
  const std::vector<std::string> vendors = {"acme", "zorblax", "Quintly", "fy", "kelvin", "stash", "mo"};
  const std::vector<Regex> patterns = compile_all(rule_set(vendors));
  ASSERT_EQ(patterns.size(), vendors.size() + 6);
  const PatternSet set = PatternSet::build(patterns);
  EXPECT_EQ(set.size(), patterns.size());

  const std::vector<std::string> pieces = {
      "ACME_token = \"0123456789abcdef0123456789abcdef\"", "zorbla", "ZORBLAX", "quintly:", "FY ",
      " 0123456789abcdef0123456789abcdef ", "\xE2\x84\xAA" "elvin=", "AKIAABCDEFGHIJKLMNOP", "asia",
      "xoxb-1234567890", "123-45-6789", "\xC3\x89tat", "\xC3\xA9LAN", "stash=", "mo", " ", "\n", "=",
      "the quick brown fox", "\xC3\xA9", "ab", "C"};
  std::mt19937 rng(11);
  std::vector<Cache> caches(patterns.size());
  PatternSetCache set_cache;
  int matched = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int count = static_cast<int>(rng() % 8);
    for (int i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
    std::vector<std::uint32_t> out = {999};  // appended to, not replaced
    set.may_match(text, set_cache, out);
    ASSERT_EQ(out.front(), 999u);
    out.erase(out.begin());
    ASSERT_TRUE(std::is_sorted(out.begin(), out.end()));
    ASSERT_EQ(std::adjacent_find(out.begin(), out.end()), out.end());
    for (std::uint32_t i = 0; i < patterns.size(); ++i) {
      if (!patterns[i].is_match(text, caches[i])) continue;
      ++matched;
      EXPECT_TRUE(std::binary_search(out.begin(), out.end(), i)) << "pattern " << i << " on \"" << text << "\"";
    }
  }
  EXPECT_GT(matched, 2000);
}

TEST(PatternSet, ReportsOnlyPatternsWithoutLiteralsOnCleanText) {
  const std::vector<std::string> vendors = {"acme", "zorblax", "quintly"};
  const std::vector<Regex> patterns = compile_all(rule_set(vendors));
  const PatternSet set = PatternSet::build(patterns);
  PatternSetCache cache;
  std::vector<std::uint32_t> out;
  set.may_match("GET /api/v2/orders completed with status 200 in 37ms for tenant north", cache, out);
  // The literal-free rule, the one-byte branch and the empty-matching one.
  EXPECT_EQ(out, (std::vector<std::uint32_t>{5, 6, 7}));
  out.clear();
  set.may_match("", cache, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{5, 6, 7}));
}

TEST(PatternSet, EmptySet) {
  const PatternSet set = PatternSet::build({});
  PatternSetCache cache;
  std::vector<std::uint32_t> out;
  set.may_match("anything", cache, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(set.size(), 0u);
}

}  // namespace
}  // namespace kirvane::regex
