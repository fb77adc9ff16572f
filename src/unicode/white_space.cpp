// The White_Space property and trimming by it.
#include "unicode/table_search.h"
#include "unicode/unicode.h"
#include "unicode/utf8.h"

namespace kirvane::unicode {

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return contains(tables::kWhiteSpace, c);
}

std::string_view trim_white_space(std::string_view text) {
  // The common text, such as compact JSON, starts and ends with a printable
  // ASCII character: nothing to trim.
  const auto printable = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte < 0x80;
  };
  if (!text.empty() && printable(text.front()) && printable(text.back())) return text;
  std::size_t start = 0;
  while (start < text.size()) {
    const utf8::Decoded d = utf8::decode(text, start);
    if (!d.valid || !is_white_space(d.code_point)) break;
    start += d.length;
  }
  std::size_t end = text.size();
  while (end > start) {
    const utf8::Decoded d = utf8::decode_before(text, end);
    if (!d.valid || !is_white_space(d.code_point)) break;
    end -= d.length;
  }
  return text.substr(start, end - start);
}

}  // namespace kirvane::unicode
