#include "regex/utf8_sequences.h"

#include <utility>

#include "unicode/utf8.h"

namespace kirvane::regex {

void append_utf8_sequences(char32_t first, char32_t last, std::vector<Utf8Sequence>& out) {
  std::vector<std::pair<char32_t, char32_t>> pending{{first, last}};
  while (!pending.empty()) {
    auto [s, e] = pending.back();
    pending.pop_back();
    bool emitted = false;
    while (!emitted) {
      if (s > e) break;
      // Surrogates have no encoding.
      if (s <= 0xDFFF && e >= 0xD800) {
        if (s < 0xD800 && e > 0xDFFF) {
          pending.push_back({0xE000, e});
          e = 0xD7FF;
        } else if (s < 0xD800) {
          e = 0xD7FF;
        } else if (e > 0xDFFF) {
          s = 0xE000;
        } else {
          break;
        }
      }
      // Same encoded length at both ends.
      bool split = false;
      for (char32_t max : {char32_t{0x7F}, char32_t{0x7FF}, char32_t{0xFFFF}}) {
        if (s <= max && max < e) {
          pending.push_back({max + 1, e});
          e = max;
          split = true;
          break;
        }
      }
      if (split) continue;
      if (e <= 0x7F) {
        Utf8Sequence seq;
        seq.length = 1;
        seq.ranges[0] = {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(e)};
        out.push_back(seq);
        emitted = true;
        break;
      }
      // Every continuation byte must span its full range below a byte
      // whose range is not a single value.
      for (int i = 1; i < 4 && !split; ++i) {
        char32_t m = (char32_t{1} << (6 * i)) - 1;
        if ((s & ~m) != (e & ~m)) {
          if ((s & m) != 0) {
            pending.push_back({(s | m) + 1, e});
            e = s | m;
            split = true;
          } else if ((e & m) != m) {
            pending.push_back({e & ~m, e});
            e = (e & ~m) - 1;
            split = true;
          }
        }
      }
      if (split) continue;
      unsigned char sb[4];
      unsigned char eb[4];
      std::size_t n = unicode::utf8::encode(s, sb);
      unicode::utf8::encode(e, eb);
      Utf8Sequence seq;
      seq.length = static_cast<std::uint8_t>(n);
      for (std::size_t i = 0; i < n && i < 4; ++i) seq.ranges[i] = {sb[i], eb[i]};
      out.push_back(seq);
      emitted = true;
    }
  }
}

}  // namespace kirvane::regex
