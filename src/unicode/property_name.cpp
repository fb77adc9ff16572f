#include "unicode/property_name.h"

namespace kirvane::unicode {

namespace {

constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string normalize_property_name(std::string_view text) {
  const bool stripped = text.size() >= 2 && lower_ascii(text[0]) == 'i' && lower_ascii(text[1]) == 's';
  if (stripped) text.remove_prefix(2);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == ' ' || c == '_' || c == '-' || static_cast<unsigned char>(c) >= 0x80) continue;
    out.push_back(lower_ascii(c));
  }
  if (stripped && out == "c") out = "isc";
  return out;
}

}  // namespace kirvane::unicode
