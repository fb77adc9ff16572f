#include "regex/pattern_set.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "regex/literal_sets.h"
#include "regex/program.h"

namespace kirvane::regex {
namespace {

constexpr std::size_t kTableWords = (1u << 16) / 64;

// Windows are compared with bit 5 of every byte set: a letter matches in
// either case, and a byte that matches exactly still matches. Other bytes
// may meet by accident; the literal itself is checked after a hit.
std::uint32_t quad_key(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return ((v | 0x20202020u) * 0x9E3779B1u) >> 16;
}

std::uint32_t pair_key(const unsigned char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return static_cast<std::uint32_t>(v | 0x2020u);
}

// The offset of the window of `length` bytes whose bytes are rarest.
std::uint32_t rarest_window(const ScanLiteral& l, std::size_t length) {
  std::size_t best = 0;
  int best_cost = 0;
  for (std::size_t o = 0; o + length <= l.bytes.size(); ++o) {
    int cost = 0;
    for (std::size_t k = o; k < o + length; ++k) {
      cost += byte_frequency(static_cast<unsigned char>(l.bytes[k]), static_cast<unsigned char>(l.fold[k]));
    }
    if (o == 0 || cost < best_cost) {
      best = o;
      best_cost = cost;
    }
  }
  return static_cast<std::uint32_t>(best);
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

template <std::size_t kWidth>
std::uint32_t window_key(const unsigned char* p) {
  if constexpr (kWidth == 4) {
    return quad_key(p);
  } else {
    return pair_key(p);
  }
}

PatternSet PatternSet::build(std::span<const Regex> patterns) {
  PatternSet set;
  set.size_ = patterns.size();
  for (std::uint32_t i = 0; i < patterns.size(); ++i) {
    const std::vector<ScanLiteral>& anchors = patterns[i].program_->hints.anchors;
    const bool usable = !anchors.empty() && std::all_of(anchors.begin(), anchors.end(), [](const ScanLiteral& l) {
      return l.bytes.size() >= 2;
    });
    if (!usable) {
      set.always_.push_back(i);
      continue;
    }
    for (const ScanLiteral& l : anchors) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(l.bytes.data());
      const std::size_t m = l.bytes.size();
      Windows& windows = m >= 7 ? set.long_ : m >= 4 ? set.medium_ : set.short_;
      auto add = [&](std::uint32_t offset) {
        std::uint32_t key = windows.width == 4 ? quad_key(bytes + offset) : pair_key(bytes + offset);
        windows.anchors.push_back({key, i, offset, l});
      };
      if (windows.stride == 1) {
        add(rarest_window(l, windows.width));
      } else {
        for (std::uint32_t offset = 0; offset < windows.stride; ++offset) add(offset);
      }
    }
  }
  for (Windows* windows : {&set.long_, &set.medium_, &set.short_}) {
    if (windows->anchors.empty()) continue;
    windows->bits.assign(kTableWords, 0);
    for (const Anchor& a : windows->anchors) windows->bits[a.key >> 6] |= std::uint64_t{1} << (a.key & 63);
    std::sort(windows->anchors.begin(), windows->anchors.end(),
              [](const Anchor& a, const Anchor& b) { return a.key < b.key; });
  }
  return set;
}

template <std::size_t kWidth>
void PatternSet::scan(const Windows& windows, std::string_view haystack, std::vector<std::uint32_t>& found) const {
  const unsigned char* p = bytes_of(haystack);
  const std::size_t n = haystack.size();
  if (windows.bits.empty() || n < kWidth) return;
  const std::uint64_t* bits = windows.bits.data();
  for (std::size_t i = 0; i + kWidth <= n; i += windows.stride) {
    const std::uint32_t key = window_key<kWidth>(p + i);
    if (!((bits[key >> 6] >> (key & 63)) & 1)) [[likely]] continue;
    auto it = std::lower_bound(windows.anchors.begin(), windows.anchors.end(), key,
                               [](const Anchor& a, std::uint32_t k) { return a.key < k; });
    for (; it != windows.anchors.end() && it->key == key; ++it) {
      if (i >= it->offset && literal_at(it->literal, haystack, i - it->offset)) found.push_back(it->pattern);
    }
  }
}

void PatternSet::may_match(std::string_view haystack, PatternSetCache& cache,
                           std::vector<std::uint32_t>& out) const {
  std::vector<std::uint32_t>& found = cache.found_;
  found.clear();
  scan<4>(long_, haystack, found);
  scan<2>(medium_, haystack, found);
  scan<2>(short_, haystack, found);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::merge(found.begin(), found.end(), always_.begin(), always_.end(), std::back_inserter(out));
}

}  // namespace kirvane::regex
