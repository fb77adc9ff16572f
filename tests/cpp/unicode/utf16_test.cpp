#include "unicode/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace kirvane::unicode::utf16 {
namespace {

std::string utf8_of(std::u16string_view units) {
  std::string out = "left over";
  assign_as_utf8(units.data(), units.size(), out);
  return out;
}

TEST(Utf16AsUtf8, EncodesEveryLengthOfCharacter) {
  const struct {
    std::u16string units;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"plain ascii text, long enough for whole words", "plain ascii text, long enough for whole words"},
      {u"caf\u00e9", "caf\xc3\xa9"},
      {u"\u20ac 5", "\xe2\x82\xac 5"},
      {u"abc\uffff", "abc\xef\xbf\xbf"},
      {u"x\U0001F600y", "x\xf0\x9f\x98\x80y"},
      {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      // ASCII in front of and behind a character the word test stops at.
      {u"abcd\u00e9fghi", "abcd\xc3\xa9"
                          "fghi"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_of(c.units), c.utf8);
}

TEST(Utf16AsUtf8, SurrogatesWithoutTheirPartnerBecomeReplacementCharacters) {
  const std::string fffd = "\xef\xbf\xbd";
  EXPECT_EQ(utf8_of(u"a\xD800"), "a" + fffd);
  EXPECT_EQ(utf8_of(u"\xDC00z"), fffd + "z");
  EXPECT_EQ(utf8_of(u"\xD800\xD800\xDC00"), fffd + "\xf0\x90\x80\x80");
  EXPECT_EQ(utf8_of(u"\xDC00\xD800"), fffd + fffd);
}

}  // namespace
}  // namespace kirvane::unicode::utf16
