#include "regex/byte_search.h"

#include <algorithm>
#include <cstring>

#include "regex/literal_sets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kirvane::regex {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

#if !defined(__SSE2__)
bool in_set(const ByteSetTest& test, unsigned char b) {
  for (int i = 0; i < test.count; ++i) {
    if ((b | test.fold[i]) == test.value[i]) return true;
  }
  return test.high && b >= 0x80;
}

bool in_ranges(const ByteRangeTest& test, unsigned char b) {
  for (int i = 0; i < test.count; ++i) {
    if (b >= test.lo[i] && b <= test.hi[i]) return true;
  }
  return false;
}
#endif

bool folded_at(const ScanLiteral& literal, const unsigned char* p) {
  for (std::size_t k = 0; k < literal.bytes.size(); ++k) {
    if ((p[k] | static_cast<unsigned char>(literal.fold[k])) != static_cast<unsigned char>(literal.bytes[k])) {
      return false;
    }
  }
  return true;
}

// Whether one of `literals` begins at `at`.
bool any_at(std::span<const ScanLiteral> literals, const unsigned char* p, std::size_t n, std::size_t at) {
  for (const ScanLiteral& l : literals) {
    if (l.bytes.size() <= n - at && folded_at(l, p + at)) return true;
  }
  return false;
}

#if defined(__SSE2__)
inline int first_bit(unsigned mask) { return __builtin_ctz(mask); }

// Runs `block` (which marks, of 16 bytes, those where a candidate may
// begin; it reads up to `reach` bytes from there) over haystack[at..] and
// returns the first candidate that `verify` accepts. The last bytes are
// copied into a zero-padded buffer, so that short texts also take the
// vector path and nothing is read past the haystack.
template <class Block, class Verify>
std::size_t scan(const unsigned char* p, std::size_t n, std::size_t at, std::size_t reach, Block block,
                 Verify verify) {
  for (; at + reach <= n; at += 16) {
    for (unsigned mask = block(p + at); mask != 0; mask &= mask - 1) {
      std::size_t candidate = at + first_bit(mask);
      if (verify(candidate)) return candidate;
    }
  }
  if (at >= n) return kNpos;
  alignas(16) unsigned char tail[64] = {};
  const std::size_t rest = n - at;  // below reach, at most 31
  std::memcpy(tail, p + at, rest);
  for (std::size_t offset = 0; offset < rest; offset += 16) {
    unsigned mask = block(tail + offset);
    if (rest - offset < 16) mask &= (1u << (rest - offset)) - 1;
    for (; mask != 0; mask &= mask - 1) {
      std::size_t candidate = at + offset + first_bit(mask);
      if (verify(candidate)) return candidate;
    }
  }
  return kNpos;
}

inline __m128i load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

template <int kCount, bool kHigh>
std::size_t scan_set(const ByteSetTest& test, const unsigned char* p, std::size_t n, std::size_t at) {
  __m128i value[3];
  __m128i fold[3];
  for (int i = 0; i < kCount; ++i) {
    value[i] = _mm_set1_epi8(static_cast<char>(test.value[i]));
    fold[i] = _mm_set1_epi8(static_cast<char>(test.fold[i]));
  }
  auto block = [&](const unsigned char* q) {
    const __m128i x = load(q);
    __m128i hit = kHigh ? x : _mm_setzero_si128();
    for (int i = 0; i < kCount; ++i) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_or_si128(x, fold[i]), value[i]));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  return scan(p, n, at, 16, block, [](std::size_t) { return true; });
}

template <int kCount>
std::size_t scan_ranges(const ByteRangeTest& test, const unsigned char* p, std::size_t n, std::size_t at) {
  __m128i lo[3];
  __m128i width[3];
  for (int i = 0; i < kCount; ++i) {
    lo[i] = _mm_set1_epi8(static_cast<char>(test.lo[i]));
    width[i] = _mm_set1_epi8(static_cast<char>(test.hi[i] - test.lo[i]));
  }
  auto block = [&](const unsigned char* q) {
    const __m128i x = load(q);
    const __m128i zero = _mm_setzero_si128();
    __m128i hit = zero;
    for (int i = 0; i < kCount; ++i) {
      // x - lo wraps below lo, so one unsigned comparison with the width
      // tests both ends.
      __m128i over = _mm_subs_epu8(_mm_sub_epi8(x, lo[i]), width[i]);
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(over, zero));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  return scan(p, n, at, 16, block, [](std::size_t) { return true; });
}
#endif

}  // namespace

std::size_t find_in_set(const ByteSetTest& test, std::string_view haystack, std::size_t at) {
  const unsigned char* p = bytes_of(haystack);
  const std::size_t n = haystack.size();
  if (at >= n) return kNpos;
#if defined(__SSE2__)
  switch (test.count * 2 + (test.high ? 1 : 0)) {
    case 1: return scan_set<0, true>(test, p, n, at);
    case 2: return scan_set<1, false>(test, p, n, at);
    case 3: return scan_set<1, true>(test, p, n, at);
    case 4: return scan_set<2, false>(test, p, n, at);
    case 5: return scan_set<2, true>(test, p, n, at);
    case 6: return scan_set<3, false>(test, p, n, at);
    default: return scan_set<3, true>(test, p, n, at);
  }
#else
  for (; at < n; ++at) {
    if (in_set(test, p[at])) return at;
  }
  return kNpos;
#endif
}

std::size_t find_in_ranges(const ByteRangeTest& test, std::string_view haystack, std::size_t at) {
  const unsigned char* p = bytes_of(haystack);
  const std::size_t n = haystack.size();
  if (at >= n) return kNpos;
#if defined(__SSE2__)
  switch (test.count) {
    case 1: return scan_ranges<1>(test, p, n, at);
    case 2: return scan_ranges<2>(test, p, n, at);
    default: return scan_ranges<3>(test, p, n, at);
  }
#else
  for (; at < n; ++at) {
    if (in_ranges(test, p[at])) return at;
  }
  return kNpos;
#endif
}

bool literal_at(const ScanLiteral& literal, std::string_view haystack, std::size_t at) {
  return at <= haystack.size() && literal.bytes.size() <= haystack.size() - at &&
         folded_at(literal, bytes_of(haystack) + at);
}

ScanLiteral scan_literal(std::string bytes, std::string fold) {
  ScanLiteral l{std::move(bytes), std::move(fold)};
  auto cost = [&](std::size_t i) {
    return byte_frequency(static_cast<unsigned char>(l.bytes[i]), static_cast<unsigned char>(l.fold[i]));
  };
  auto same_as_first = [&](std::size_t i) { return l.bytes[i] == l.bytes[l.first] && l.fold[i] == l.fold[l.first]; };
  for (std::size_t i = 1; i < l.bytes.size(); ++i) {
    if (cost(i) < cost(l.first)) l.first = i;
  }
  l.second = l.first;
  for (std::size_t i = 0; i < l.bytes.size(); ++i) {
    if (i == l.first) continue;
    // A second copy of the first byte tells less than another byte.
    if (l.second == l.first || (same_as_first(l.second) && !same_as_first(i)) ||
        (same_as_first(l.second) == same_as_first(i) && cost(i) < cost(l.second))) {
      l.second = i;
    }
  }
  l.splats[0].fill(static_cast<std::uint8_t>(l.bytes[l.first]));
  l.splats[1].fill(static_cast<std::uint8_t>(l.fold[l.first]));
  l.splats[2].fill(static_cast<std::uint8_t>(l.bytes[l.second]));
  l.splats[3].fill(static_cast<std::uint8_t>(l.fold[l.second]));
  return l;
}

std::size_t find_literals(std::span<const ScanLiteral> literals, std::string_view haystack, std::size_t at) {
  const unsigned char* p = bytes_of(haystack);
  const std::size_t n = haystack.size();
  if (at >= n) return kNpos;
#if defined(__SSE2__)
  auto verify = [&](std::size_t candidate) { return any_at(literals, p, n, candidate); };
  constexpr std::size_t kMaxVector = 8;
  // Short texts with few literals: a test of each literal's rarest byte
  // beats setting up the vectors.
  const bool short_text = n - at < 16 && literals.size() <= 2;
  if (literals.size() <= kMaxVector && !short_text) {
    std::size_t reach = 16;
    for (const ScanLiteral& l : literals) reach = std::max(reach, std::max(l.first, l.second) + 16);
    auto block = [&](const unsigned char* q) {
      __m128i hit = _mm_setzero_si128();
      for (const ScanLiteral& l : literals) {
        const auto* splat = reinterpret_cast<const __m128i*>(l.splats.data());
        const __m128i a = _mm_or_si128(load(q + l.first), _mm_load_si128(splat + 1));
        const __m128i b = _mm_or_si128(load(q + l.second), _mm_load_si128(splat + 3));
        hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(a, _mm_load_si128(splat)),
                                              _mm_cmpeq_epi8(b, _mm_load_si128(splat + 2))));
      }
      return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    return scan(p, n, at, reach, block, verify);
  }
#endif
  for (; at < n; ++at) {
    for (const ScanLiteral& l : literals) {
      if (l.first < n - at && (p[at + l.first] | static_cast<unsigned char>(l.fold[l.first])) ==
                                  static_cast<unsigned char>(l.bytes[l.first]) &&
          l.bytes.size() <= n - at && folded_at(l, p + at)) {
        return at;
      }
    }
  }
  return kNpos;
}

}  // namespace kirvane::regex
