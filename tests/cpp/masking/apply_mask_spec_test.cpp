// String masking by a MaskSpec, as a table of text, spec and result.
#include "masking/apply_mask_spec.h"

#include <gtest/gtest.h>

// GCC 12 warns falsely about assigning short literals to std::string inside
// the table's lambdas (-Wrestrict, GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kirvane::masking {
namespace {

using config::MaskSpec;

struct MaskCase {
  const char* text;
  std::function<void(MaskSpec&)> change;  // from the table's base spec
  const char* expected;
};

// Unless a case says otherwise: maskChar x, preserveLength on, nothing
// unmasked, no scope, no delimiter.
MaskSpec base_spec() {
  MaskSpec spec;
  spec.maskChar = "x";
  return spec;
}

TEST(ApplyMaskSpec, MasksByTheSpec) {
  const std::vector<MaskCase> cases = {
      {"abcdefghijklmnop", [](MaskSpec& s) { s.unmaskEnd = 4; }, "xxxxxxxxxxxxmnop"},
      {"abcdefghijklmnop", [](MaskSpec& s) { s.unmaskEnd = 4; s.preserveLength = false; },
       "xxxxxxxxmnop"},
      {"label-abcdefghijklmnopqrstuvwxyz",
       [](MaskSpec& s) { s.unmaskStart = 6; s.preserveLength = false; }, "label-xxxxxxxx"},
      {"abc", [](MaskSpec& s) { s.preserveLength = false; }, "xxx"},
      {"abcd:tail", [](MaskSpec& s) { s.keepAfter = ":"; s.unmaskStart = 1; }, "axxx:tail"},
      {"a:b:c", [](MaskSpec& s) { s.keepAfter = ":"; }, "x:b:c"},
      {"abcdef", [](MaskSpec& s) { s.keepAfter = "/"; }, "xxxxxx"},
      {"abc:def", [](MaskSpec& s) { s.keepAfter = ""; }, "abc:def"},
      {"ñandú", [](MaskSpec& s) { s.unmaskStart = 1; s.unmaskEnd = 1; }, "ñxxxú"},
      {"abc", [](MaskSpec& s) { s.unmaskStart = 2; s.unmaskEnd = 5; }, "abc"},
      {"sample", [](MaskSpec& s) { s.unmaskStart = 1; s.maskChar = ""; }, "s"},
      {"sample", [](MaskSpec& s) { s.unmaskStart = 1; s.maskChar = "ab"; }, "sababababab"},
      {"+1 (555) 123-4567",
       [](MaskSpec& s) { s.scope = "digits"; s.unmaskEnd = 4; s.maskChar = "#"; },
       "+# (###) ###-4567"},
      {"card 1234-5678",
       [](MaskSpec& s) { s.scope = "digits"; s.unmaskStart = 2; s.unmaskEnd = 2; },
       "card 12xx-xx78"},
      {"pin 12", [](MaskSpec& s) { s.scope = "digits"; s.unmaskStart = 3; }, "pin 12"},
      {"id 12:34", [](MaskSpec& s) { s.scope = "digits"; s.keepAfter = ":"; }, "id xx:34"},
      {"１２３", [](MaskSpec& s) { s.scope = "digits"; }, "１２３"},
      {"any text", [](MaskSpec& s) { s.redact = true; }, "[REDACTED]"},
      {"", [](MaskSpec& s) { s.redact = true; }, "[REDACTED]"},
      {"", [](MaskSpec&) {}, ""},
      {"", [](MaskSpec& s) { s.scope = "digits"; }, ""},

      // Mask units of several bytes or characters, inserted whole.
      {"secret", [](MaskSpec& s) { s.maskChar = "•"; }, "••••••"},
      {"secret", [](MaskSpec& s) { s.maskChar = "<>"; s.unmaskEnd = 2; }, "<><><><>et"},
      {"a very long secret text",
       [](MaskSpec& s) { s.maskChar = "🔒"; s.preserveLength = false; }, "🔒🔒🔒🔒🔒🔒🔒🔒"},
      {"4111 1111", [](MaskSpec& s) { s.scope = "digits"; s.maskChar = "••"; s.unmaskEnd = 1; },
       "•••••••• ••••••1"},
      {"4111 1111", [](MaskSpec& s) { s.scope = "digits"; s.maskChar = ""; }, " "},
      {"2024", [](MaskSpec& s) { s.scope = "digits"; s.preserveLength = false; }, "xxxx"},

      // Characters, not bytes: multi-byte and combining characters count once each.
      {"😀😀😀😀", [](MaskSpec& s) { s.unmaskEnd = 1; }, "xxx😀"},
      {"e\u0301e", [](MaskSpec& s) { s.unmaskStart = 1; }, "exx"},
      {"ab€cd", [](MaskSpec& s) { s.keepAfter = "€"; }, "xx€cd"},
      {"日本語テキスト", [](MaskSpec& s) { s.unmaskStart = 2; s.preserveLength = false; },
       "日本xxxxx"},

      // Every count is clamped.
      {"abc", [](MaskSpec& s) { s.unmaskStart = UINT64_MAX; s.unmaskEnd = UINT64_MAX; }, "abc"},
      {"abc", [](MaskSpec& s) { s.unmaskEnd = UINT64_MAX; }, "abc"},
      {"a1b2", [](MaskSpec& s) { s.scope = "digits"; s.unmaskEnd = UINT64_MAX; }, "a1b2"},
      {"abcdefghij", [](MaskSpec& s) { s.unmaskStart = 4; s.unmaskEnd = 4; s.preserveLength = false; },
       "abcdxxghij"},

      // Only the exact word digits selects the digits scope.
      {"ab12", [](MaskSpec& s) { s.scope = "Digits"; }, "xxxx"},
      {"ab12", [](MaskSpec& s) { s.scope = "digit"; }, "xxxx"},
      {"ab12", [](MaskSpec& s) { s.scope = ""; s.unmaskStart = 1; }, "axxx"},

      // keepAfter: the delimiter belongs to the kept tail.
      {"user@example.com", [](MaskSpec& s) { s.keepAfter = "@"; s.unmaskStart = 1; },
       "uxxx@example.com"},
      {"abc:", [](MaskSpec& s) { s.keepAfter = ":"; }, "xxx:"},
      {":abc", [](MaskSpec& s) { s.keepAfter = ":"; }, ":abc"},
      {"a--b--c", [](MaskSpec& s) { s.keepAfter = "--"; }, "x--b--c"},
  };
  for (const MaskCase& c : cases) {
    MaskSpec spec = base_spec();
    c.change(spec);
    EXPECT_EQ(apply_mask_spec(c.text, spec), c.expected) << "text " << c.text;
  }
}

TEST(ApplyMaskSpec, TheEmptySpecEmptiesAndTheGivenEmptySpecStarsEveryCharacter) {
  EXPECT_EQ(apply_mask_spec("secret", config::empty_mask_spec()), "");
  EXPECT_EQ(apply_mask_spec("sécret", MaskSpec{}), "******");
}

// A masked value longer than any JavaScript string is refused before it is
// built, whatever the bytes per mask unit.
TEST(ApplyMaskSpec, RefusesAValueLongerThanAnyStringBeforeBuildingIt) {
  const std::string text(1000, 'a');
  struct SizeCase {
    const char* mask_char;  // UTF-16 units per hidden character: 1, 2 (four bytes) or many
    std::uint64_t repeat;
    bool digits;
  };
  const SizeCase cases[] = {
      {"x", kLongestMaskedValue / 1000 + 1, false},
      {"\xF0\x9F\x98\x80", kLongestMaskedValue / 2000 + 1, false},
      {"x", kLongestMaskedValue / 1000 + 1, true},
  };
  for (const SizeCase& c : cases) {
    MaskSpec spec = base_spec();
    spec.maskChar.clear();
    for (std::uint64_t i = 0; i < c.repeat; ++i) spec.maskChar += c.mask_char;
    if (c.digits) spec.scope = "digits";
    const std::string value = c.digits ? std::string(1000, '7') : text;
    EXPECT_THROW(apply_mask_spec(value, spec), std::length_error) << c.mask_char << " x " << c.repeat;
  }
}

}  // namespace
}  // namespace kirvane::masking
