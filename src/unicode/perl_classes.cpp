// The Unicode sets behind \w, \d, \s and the word test of \b.
#include <array>

#include "unicode/table_search.h"
#include "unicode/unicode.h"

namespace kirvane::unicode {

namespace {

constexpr std::array<bool, 128> kAsciiWord = [] {
  std::array<bool, 128> table{};
  for (char32_t c = 0; c < 128; ++c) {
    table[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  return table;
}();

}  // namespace

std::span<const CodePointRange> perl_word() { return tables::kPerlWord; }
std::span<const CodePointRange> perl_digit() { return tables::kPerlDigit; }
std::span<const CodePointRange> perl_space() { return tables::kWhiteSpace; }

bool is_word_character(char32_t c) {
  if (c < 128) return kAsciiWord[c];
  return contains(tables::kPerlWord, c);
}

}  // namespace kirvane::unicode
