// Full lower-casing: simple mappings, the unconditional special casings and
// the Final_Sigma context of the capital sigma.
#include <cstdint>
#include <cstring>

#include "unicode/table_search.h"
#include "unicode/unicode.h"
#include "unicode/utf8.h"

namespace kirvane::unicode {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::size_t ascii_prefix_length(std::string_view text, std::size_t pos) {
  const std::size_t start = pos;
  while (text.size() - pos >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, 8);
    if (word & kHighBits) break;
    pos += 8;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos - start;
}

void lower_ascii_in_place(char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    p[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
  }
}

bool is_cased(const utf8::Decoded& d) { return d.valid && contains(tables::kCased, d.code_point); }

bool is_case_ignorable(const utf8::Decoded& d) {
  return d.valid && contains(tables::kCaseIgnorable, d.code_point);
}

// Final_Sigma: a cased letter comes before text[start, end) with only
// case-ignorable characters between, and no cased letter follows in the
// same way. A character both cased and case-ignorable counts as cased.
// Each scan stops at the nearest cased character, so over a whole text the
// scans stay linear: the sigma itself is cased and bounds its neighbours'
// scans.
bool in_final_sigma_context(std::string_view text, std::size_t start, std::size_t end) {
  bool cased_before = false;
  for (std::size_t pos = start; pos > 0;) {
    const utf8::Decoded d = utf8::decode_before(text, pos);
    if (is_cased(d)) {
      cased_before = true;
      break;
    }
    if (!is_case_ignorable(d)) break;
    pos -= d.length;
  }
  if (!cased_before) return false;
  for (std::size_t pos = end; pos < text.size();) {
    const utf8::Decoded d = utf8::decode(text, pos);
    if (is_cased(d)) return false;
    if (!is_case_ignorable(d)) break;
    pos += d.length;
  }
  return true;
}

const tables::SpecialLower* find_special(char32_t c) {
  const auto specials = tables::kSpecialLowers;
  const auto it = std::lower_bound(specials.begin(), specials.end(), c,
                                   [](const tables::SpecialLower& s, char32_t value) { return s.code_point < value; });
  return it != specials.end() && it->code_point == c ? &*it : nullptr;
}

// The entry of the two-stage table for `c`: an index into kLowerDeltas or
// kSpecialLowerMark.
std::uint8_t lower_entry(char32_t c) {
  const std::size_t block = c >> tables::kLowerBlockBits;
  if (block >= tables::kLowerBlockIndex.size()) return 0;
  const std::size_t mask = (std::size_t{1} << tables::kLowerBlockBits) - 1;
  return tables::kLowerBlocks[(std::size_t{tables::kLowerBlockIndex[block]} << tables::kLowerBlockBits) | (c & mask)];
}

// Appends the lower case of the character text[pos, pos + d.length).
void append_lower_character(std::string_view text, std::size_t pos, const utf8::Decoded& d, std::string& out) {
  const char32_t c = d.code_point;
  if (c == tables::kFinalSigmaCapital && in_final_sigma_context(text, pos, pos + d.length)) {
    utf8::append(tables::kFinalSigmaSmall, out);
    return;
  }
  const std::uint8_t entry = lower_entry(c);
  if (entry == tables::kSpecialLowerMark) {
    out.append(find_special(c)->utf8);
  } else if (entry == 0) {
    out.append(text.data() + pos, d.length);
  } else {
    utf8::append(static_cast<char32_t>(static_cast<std::int32_t>(c) + tables::kLowerDeltas[entry]), out);
  }
}

}  // namespace

void append_lower(std::string_view text, std::string& out) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const std::size_t ascii = ascii_prefix_length(text, pos)) {
      const std::size_t old_size = out.size();
      out.append(text.data() + pos, ascii);
      lower_ascii_in_place(out.data() + old_size, ascii);
      pos += ascii;
      continue;
    }
    const utf8::Decoded d = utf8::decode(text, pos);
    if (d.valid) {
      append_lower_character(text, pos, d, out);
    } else {
      out.push_back(text[pos]);  // not a character: kept as it is
    }
    pos += d.length;
  }
}

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_lower(text, out);
  return out;
}

}  // namespace kirvane::unicode
