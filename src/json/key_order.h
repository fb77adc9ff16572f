// Putting the members of an object in key order: indices are sorted, not
// the members, and equal keys keep the order they were written in, so the
// last of them comes last.
#pragma once

#include <algorithm>
#include <cstdint>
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
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    const std::string_view ka = key_of(a);
    const std::string_view kb = key_of(b);
    if (ka == kb) return a < b;
    return key_less(ka, kb);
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

}  // namespace kirvane::json
