#include <gtest/gtest.h>

#include <string>

#include "unicode/unicode.h"

namespace kirvane::unicode {
namespace {

struct LowerCase {
  const char* name;
  std::string input;
  std::string expected;
};

class LowerTest : public testing::TestWithParam<LowerCase> {};

TEST_P(LowerTest, LowerCasesTheWholeText) {
  EXPECT_EQ(to_lower(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Mappings, LowerTest,
    testing::Values(
        LowerCase{"ascii", "Hello, WORLD 09 @[`{", "hello, world 09 @[`{"},
        LowerCase{"long_ascii_run", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefGHIJ",
                  "abcdefghijklmnopqrstuvwxyz0123456789abcdefghij"},
        LowerCase{"empty", "", ""},
        LowerCase{"latin1", "\u00C0\u00C9\u00D6\u00DE", "\u00E0\u00E9\u00F6\u00FE"},
        LowerCase{"dotted_capital_i_becomes_two_characters", "\u0130", "i\u0307"},
        LowerCase{"dotted_capital_i_inside_a_word", "D\u0130YARBAKIR", "di\u0307yarbakir"},
        LowerCase{"dotless_small_i_stays", "\u0131", "\u0131"},
        LowerCase{"kelvin_sign", "\u212A", "k"},
        LowerCase{"ohm_sign", "\u2126", "\u03C9"},
        LowerCase{"capital_sharp_s", "\u1E9E", "\u00DF"},
        LowerCase{"not_case_folding", "STRASSE", "strasse"},
        LowerCase{"sharp_s_stays", "stra\u00DFe", "stra\u00DFe"},
        LowerCase{"two_byte_letter_to_three_bytes", "\u023A", "\u2C65"},
        LowerCase{"latin_extended_alternating", "\u0100\u0101\u0139\u013A", "\u0101\u0101\u013A\u013A"},
        LowerCase{"titlecase_digraph", "\u01C5\u01C4", "\u01C6\u01C6"},
        LowerCase{"greek_with_tonos", "\u0386\u0388", "\u03AC\u03AD"},
        LowerCase{"cyrillic", "\u041F\u0420\u0418\u0412\u0415\u0422", "\u043F\u0440\u0438\u0432\u0435\u0442"},
        LowerCase{"georgian_mtavruli", "\u1C90", "\u10D0"},
        LowerCase{"deseret_four_bytes", "\U00010400", "\U00010428"},
        LowerCase{"cjk_and_emoji_unchanged", "\u4E2D\U0001F600", "\u4E2D\U0001F600"},
        LowerCase{"lower_case_letters_unchanged", "\u03C3\u03C2\u00E9", "\u03C3\u03C2\u00E9"}),
    [](const auto& info) { return info.param.name; });

// The capital sigma becomes the final small sigma after a cased letter when
// no cased letter follows; case-ignorable characters are skipped both ways.
INSTANTIATE_TEST_SUITE_P(
    FinalSigma, LowerTest,
    testing::Values(
        LowerCase{"end_of_word", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
        LowerCase{"end_of_word_then_space", "\u039F\u0394\u039F\u03A3 X", "\u03BF\u03B4\u03BF\u03C2 x"},
        LowerCase{"before_a_cased_letter", "\u039F\u03A3\u039F", "\u03BF\u03C3\u03BF"},
        LowerCase{"alone", "\u03A3", "\u03C3"},
        LowerCase{"alone_between_spaces", "a \u03A3 b", "a \u03C3 b"},
        LowerCase{"at_start_of_word", "\u03A3\u039F", "\u03C3\u03BF"},
        LowerCase{"after_a_digit", "1\u03A3", "1\u03C3"},
        LowerCase{"after_latin_letter", "A\u03A3", "a\u03C2"},
        LowerCase{"full_stop_after", "\u039F\u03A3.", "\u03BF\u03C2."},
        LowerCase{"full_stop_between_then_letter", "\u039F\u03A3.\u039F", "\u03BF\u03C3.\u03BF"},
        LowerCase{"full_stop_between_before", "\u039F.\u03A3", "\u03BF.\u03C2"},
        LowerCase{"soft_hyphen_then_letter", "\u039F\u03A3\u00AD\u039F", "\u03BF\u03C3\u00AD\u03BF"},
        LowerCase{"soft_hyphen_at_end", "\u039F\u03A3\u00AD", "\u03BF\u03C2\u00AD"},
        LowerCase{"soft_hyphen_before", "\u039F\u00AD\u03A3", "\u03BF\u00AD\u03C2"},
        LowerCase{"combining_dot_then_letter", "\u039F\u03A3\u0307\u039F", "\u03BF\u03C3\u0307\u03BF"},
        LowerCase{"combining_dot_at_end", "\u039F\u03A3\u0307", "\u03BF\u03C2\u0307"},
        LowerCase{"combining_dot_before", "\u039F\u0307\u03A3", "\u03BF\u0307\u03C2"},
        LowerCase{"only_ignorables_before", ".\u00AD\u03A3", ".\u00AD\u03C3"},
        LowerCase{"apostrophe_then_space", "\u039F\u03A3' ", "\u03BF\u03C2' "},
        LowerCase{"two_sigmas", "\u03A3\u03A3", "\u03C3\u03C2"},
        LowerCase{"sigma_after_sigma_then_letter", "\u039F\u03A3\u03A3\u039F", "\u03BF\u03C3\u03C3\u03BF"},
        // U+0345 is both cased and case-ignorable: it counts as cased.
        LowerCase{"ypogegrammeni_before", "\u0345\u03A3", "\u0345\u03C2"},
        LowerCase{"ypogegrammeni_after", "\u039F\u03A3\u0345", "\u03BF\u03C3\u0345"}),
    [](const auto& info) { return info.param.name; });

TEST(LowerInvalidUtf8, BytesThatAreNoCharacterPassThrough) {
  const std::string inputs[] = {
      std::string("A\xFF" "B", 3),
      std::string("\xC3", 1),             // truncated sequence
      std::string("\xE0\x80\xAF", 3),     // overlong
      std::string("\xED\xA0\x80", 3),     // surrogate
      std::string("\x80\x80\xCE\xA3", 4), // stray continuation bytes, then Σ
  };
  const std::string expected[] = {
      std::string("a\xFF" "b", 3),
      std::string("\xC3", 1),
      std::string("\xE0\x80\xAF", 3),
      std::string("\xED\xA0\x80", 3),
      std::string("\x80\x80\xCF\x83", 4),
  };
  for (std::size_t i = 0; i < std::size(inputs); ++i) EXPECT_EQ(to_lower(inputs[i]), expected[i]) << i;
}

TEST(LowerInvalidUtf8, SigmaContextDoesNotLookThroughInvalidBytes) {
  EXPECT_EQ(to_lower(std::string("A\xFF\xCE\xA3", 4)), std::string("a\xFF\xCF\x83", 4));
  EXPECT_EQ(to_lower(std::string("A\xCE\xA3\xFF" "B", 5)), std::string("a\xCF\x82\xFF" "b", 5));
}

TEST(AppendLower, AppendsAfterExistingText) {
  std::string out = "key:";
  append_lower("\u039F\u0394\u039F\u03A3 ABC", out);
  EXPECT_EQ(out, "key:\u03BF\u03B4\u03BF\u03C2 abc");
}

TEST(AppendLower, ContextLooksOnlyAtTheInputText) {
  // The text already in `out` is not part of the word.
  std::string out = "\u039F";
  append_lower("\u03A3", out);
  EXPECT_EQ(out, "\u039F\u03C3");
}

TEST(AppendLower, UsesReservedCapacityWithoutReallocating) {
  const std::string input = "Mixed ASCII and \u0130\u03A3\u212A \u039F\u0394\u039F\u03A3 text";
  std::string out;
  out.reserve(input.size() * 3);
  const char* buffer = out.data();
  append_lower(input, out);
  EXPECT_EQ(out.data(), buffer);
  EXPECT_EQ(out, "mixed ascii and i\u0307\u03C3k \u03BF\u03B4\u03BF\u03C2 text");
}

}  // namespace
}  // namespace kirvane::unicode
