#include <gtest/gtest.h>

#include <string>

#include "range_test_support.h"
#include "unicode/unicode.h"

namespace kirvane::unicode {
namespace {

TEST(WhiteSpace, IsTheWhiteSpaceProperty) {
  for (const char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                           U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << testing_support::code_point_name(c);
  }
  for (const char32_t c : {U'a', U'\0', U'\x1F', U'\u200B', U'\u180E', U'\uFEFF', U'\u2060', U'\u00AD',
                           U'\U0010FFFF', static_cast<char32_t>(0x110000)}) {
    EXPECT_FALSE(is_white_space(c)) << testing_support::code_point_name(c);
  }
}

struct TrimCase {
  const char* name;
  std::string input;
  std::string expected;
};

class TrimTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, TrimsBothEnds) { EXPECT_EQ(trim_white_space(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Texts, TrimTest,
    testing::Values(TrimCase{"nothing_to_trim", "{}", "{}"}, TrimCase{"empty", "", ""},
                    TrimCase{"only_white_space", " \t\r\n\u00A0\u3000", ""},
                    TrimCase{"ascii_both_ends", " \t{\"a\":1}\r\n", "{\"a\":1}"},
                    TrimCase{"no_break_space", "\u00A0{}\u00A0", "{}"},
                    TrimCase{"ideographic_space", "\u3000{}\u3000", "{}"},
                    TrimCase{"next_line", "\u0085{}\u0085", "{}"},
                    TrimCase{"line_and_paragraph_separators", "\u2028\u2029{}\u202F\u205F", "{}"},
                    TrimCase{"inside_is_kept", "\u00A0{ \u00A0 }\u3000", "{ \u00A0 }"},
                    TrimCase{"byte_order_mark_is_not_white_space", "\uFEFF{}\uFEFF", "\uFEFF{}\uFEFF"},
                    TrimCase{"zero_width_space_is_not_white_space", "\u200B{}", "\u200B{}"},
                    TrimCase{"invalid_bytes_stop_trimming", std::string(" \xFF ", 3), std::string("\xFF", 1)},
                    TrimCase{"truncated_sequence_at_end", std::string("x \xE3\x80", 4), std::string("x \xE3\x80", 4)}),
    [](const auto& info) { return info.param.name; });

TEST(TrimWhiteSpace, ReturnsAViewIntoTheText) {
  const std::string text = "\u3000 null \u00A0";
  const std::string_view trimmed = trim_white_space(text);
  EXPECT_EQ(trimmed, "null");
  EXPECT_EQ(trimmed.data(), text.data() + 4);
}

}  // namespace
}  // namespace kirvane::unicode
