// The fuzz targets' test for well-formed UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>

#include "unicode/utf8.h"

namespace kirvane::fuzz {

inline bool valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const unicode::utf8::Decoded d = unicode::utf8::decode(text, pos);
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

}  // namespace kirvane::fuzz
