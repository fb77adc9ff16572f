// Putting the members of an object in key order: indices are sorted, not
// the members, and equal keys keep the order they were written in, so the
// last of them comes last.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "json/json_value.h"

namespace kirvane::json {

// Fills `order` with 0..count-1 sorted by key_of(i). Small objects, the
// common case, take an insertion sort; ties broken by position make the
// order total, so std::sort needs no buffer, unlike a stable sort.
template <class KeyOf>
void sort_by_key(std::vector<std::uint32_t>& order, std::size_t count, KeyOf key_of) {
  order.resize(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  // Key order, then position; at most one comparison of bytes, and none
  // when the first bytes differ.
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    const std::string_view ka = key_of(a);
    const std::string_view kb = key_of(b);
    const std::size_t common = ka.size() < kb.size() ? ka.size() : kb.size();
    if (common != 0 && ka[0] != kb[0]) return static_cast<unsigned char>(ka[0]) < static_cast<unsigned char>(kb[0]);
    const int byte_order = common == 0 ? 0 : std::memcmp(ka.data(), kb.data(), common);
    if (byte_order != 0) return byte_order < 0;
    if (ka.size() != kb.size()) return ka.size() < kb.size();
    return a < b;
  };
  if (count > 16) {
    std::sort(order.begin(), order.end(), before);
    return;
  }
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint32_t moving = order[i];
    std::size_t j = i;
    for (; j > 0 && before(moving, order[j - 1]); --j) order[j] = order[j - 1];
    order[j] = moving;
  }
}

// Hands `keep` the positions of `count` members in key order, one per key:
// of equal keys the one written last, as the last duplicate wins.
template <class KeyOf, class Keep>
void for_each_in_key_order(std::vector<std::uint32_t>& order, std::size_t count, KeyOf key_of, Keep keep) {
  sort_by_key(order, count, key_of);
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 1 < count && key_of(order[i]) == key_of(order[i + 1])) continue;
    keep(order[i]);
  }
}

}  // namespace kirvane::json
