#include "regex/look.h"

#include "unicode/unicode.h"
#include "unicode/utf8.h"

namespace kirvane::regex {
namespace {

bool ascii_word_before(std::string_view h, std::size_t at) {
  return at > 0 && is_ascii_word_byte(static_cast<unsigned char>(h[at - 1]));
}

bool ascii_word_after(std::string_view h, std::size_t at) {
  return at < h.size() && is_ascii_word_byte(static_cast<unsigned char>(h[at]));
}

bool unicode_word_before(std::string_view h, std::size_t at) {
  if (at == 0) return false;
  auto b = static_cast<unsigned char>(h[at - 1]);
  if (b < 0x80) return is_ascii_word_byte(b);
  const unicode::utf8::Decoded d = unicode::utf8::decode_before(h, at);
  return d.valid && unicode::is_word_character(d.code_point);
}

bool unicode_word_after(std::string_view h, std::size_t at) {
  if (at >= h.size()) return false;
  auto b = static_cast<unsigned char>(h[at]);
  if (b < 0x80) return is_ascii_word_byte(b);
  const unicode::utf8::Decoded d = unicode::utf8::decode(h, at);
  return d.valid && unicode::is_word_character(d.code_point);
}

}  // namespace

bool look_matches(Look look, std::string_view h, std::size_t at) {
  const std::size_t n = h.size();
  switch (look) {
    case Look::start_text:
      return at == 0;
    case Look::end_text:
      return at == n;
    case Look::start_line_lf:
      return at == 0 || h[at - 1] == '\n';
    case Look::end_line_lf:
      return at == n || h[at] == '\n';
    case Look::start_line_crlf:
      if (at == 0 || h[at - 1] == '\n') return true;
      return h[at - 1] == '\r' && (at == n || h[at] != '\n');
    case Look::end_line_crlf:
      if (at == n || h[at] == '\r') return true;
      return h[at] == '\n' && (at == 0 || h[at - 1] != '\r');
    default:
      if (is_unicode_word_look(look)) {
        return word_look_holds(look, unicode_word_before(h, at), unicode_word_after(h, at));
      }
      return word_look_holds(look, ascii_word_before(h, at), ascii_word_after(h, at));
  }
  return false;
}

}  // namespace kirvane::regex
