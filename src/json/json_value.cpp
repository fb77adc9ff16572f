#include "json/json_value.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "json/key_order.h"

namespace kirvane::json {

namespace {

bool is_nonempty_container(const JsonValue& v) noexcept {
  return (v.kind() == Kind::array && !v.as_array().empty()) ||
         (v.kind() == Kind::object && !v.as_object().empty());
}

bool entry_less(const JsonEntry& a, const JsonEntry& b) noexcept { return key_less(a.key, b.key); }

bool same_scalar(const JsonValue& a, const JsonValue& b) noexcept {
  switch (a.kind()) {
    case Kind::null: return true;
    case Kind::boolean: return a.as_bool() == b.as_bool();
    case Kind::string: return a.as_string() == b.as_string();
    case Kind::number:
      if (a.number_form() != b.number_form()) return false;
      switch (a.number_form()) {
        case NumberForm::unsigned_integer: return a.as_u64() == b.as_u64();
        case NumberForm::negative_integer: return a.as_i64() == b.as_i64();
        case NumberForm::floating: {
          double x = a.as_double();
          double y = b.as_double();
          return std::memcmp(&x, &y, sizeof x) == 0;
        }
      }
      return false;
    default: return true;  // containers are compared by the caller
  }
}

// Moves the entries into a new vector in key order, each entry once.
std::vector<JsonEntry> sort_entries(std::span<JsonEntry> entries) {
  std::vector<std::uint32_t> order;
  sort_by_key(order, entries.size(), [&entries](std::uint32_t i) { return std::string_view(entries[i].key); });
  std::vector<JsonEntry> sorted;
  sorted.reserve(entries.size());
  for (const std::uint32_t i : order) sorted.push_back(std::move(entries[i]));
  return sorted;
}

// Equal keys are adjacent in input order after a stable sort; the last one's value wins.
void collapse_equal_keys(std::vector<JsonEntry>& pairs) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (kept > 0 && pairs[kept - 1].key == pairs[i].key) {
      pairs[kept - 1].value = std::move(pairs[i].value);
    } else {
      if (kept != i) pairs[kept] = std::move(pairs[i]);
      ++kept;
    }
  }
  pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(kept), pairs.end());
}

}  // namespace

// ---- JsonObject ---------------------------------------------------------------

JsonObject JsonObject::from_pairs(std::vector<JsonEntry> pairs) {
  // Walkers that rewrite an object hand its entries back in order: only check those.
  if (!std::is_sorted(pairs.begin(), pairs.end(), entry_less)) pairs = sort_entries(pairs);
  collapse_equal_keys(pairs);
  JsonObject object;
  object.entries_ = std::move(pairs);
  return object;
}

JsonObject JsonObject::from_moved_pairs(std::span<JsonEntry> pairs) {
  JsonObject object;
  if (std::is_sorted(pairs.begin(), pairs.end(), entry_less)) {
    object.entries_.assign(std::make_move_iterator(pairs.begin()), std::make_move_iterator(pairs.end()));
  } else {
    object.entries_ = sort_entries(pairs);
  }
  collapse_equal_keys(object.entries_);
  return object;
}

void JsonObject::insert(std::string key, JsonValue value) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const JsonEntry& e, const std::string& k) { return key_less(e.key, k); });
  if (it != entries_.end() && it->key == key) {
    it->value = std::move(value);
  } else {
    entries_.insert(it, JsonEntry{std::move(key), std::move(value)});
  }
}

const JsonValue* JsonObject::find(std::string_view key) const noexcept {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const JsonEntry& e, std::string_view k) { return key_less(e.key, k); });
  if (it != entries_.end() && it->key == key) return &it->value;
  return nullptr;
}

JsonValue* JsonObject::find(std::string_view key) noexcept {
  return const_cast<JsonValue*>(static_cast<const JsonObject*>(this)->find(key));
}

// ---- JsonValue: dropping --------------------------------------------------------

bool JsonValue::has_nested_containers() const noexcept {
  if (kind_ == Kind::array) {
    return std::any_of(array_.begin(), array_.end(), is_nonempty_container);
  }
  return std::any_of(object_.entries_.begin(), object_.entries_.end(),
                     [](const JsonEntry& e) { return is_nonempty_container(e.value); });
}

// Empties this container without recursion: nested containers are moved onto
// a heap stack and emptied there, so each value dies with nothing below it.
void JsonValue::release_tree() noexcept {
  std::vector<JsonValue> pending;
  auto take_children = [&pending](JsonValue& v) {
    if (v.kind_ == Kind::array) {
      for (JsonValue& child : v.array_) {
        if (is_nonempty_container(child)) pending.push_back(std::move(child));
      }
      v.array_.clear();
    } else if (v.kind_ == Kind::object) {
      for (JsonEntry& entry : v.object_.entries_) {
        if (is_nonempty_container(entry.value)) pending.push_back(std::move(entry.value));
      }
      v.object_.entries_.clear();
    }
  };
  take_children(*this);
  while (!pending.empty()) {
    JsonValue v = std::move(pending.back());
    pending.pop_back();
    take_children(v);
  }
}

// ---- JsonValue: copying ---------------------------------------------------------

// Copies the value itself; a container comes out empty with room for its children.
void JsonValue::copy_shallow(const JsonValue& other) {
  switch (other.kind_) {
    case Kind::string: new (&string_) std::string(other.string_); break;
    case Kind::array:
      new (&array_) std::vector<JsonValue>();
      array_.reserve(other.array_.size());
      break;
    case Kind::object:
      new (&object_) JsonObject();
      object_.entries_.reserve(other.object_.entries_.size());
      break;
    default: scalar_ = other.scalar_; break;
  }
  kind_ = other.kind_;
  form_ = other.form_;
}

void JsonValue::copy_tree(const JsonValue& other) {
  copy_shallow(other);
  if (!is_nonempty_container(other)) return;
  struct Task {
    const JsonValue* from;
    JsonValue* to;
  };
  // Children are placed into reserved storage, so the pointers stay valid.
  std::vector<Task> tasks{{&other, this}};
  auto copy_child = [&tasks](const JsonValue& from, JsonValue& to) {
    to.copy_shallow(from);
    if (is_nonempty_container(from)) tasks.push_back({&from, &to});
  };
  while (!tasks.empty()) {
    Task task = tasks.back();
    tasks.pop_back();
    if (task.from->kind_ == Kind::array) {
      for (const JsonValue& child : task.from->array_) {
        task.to->array_.emplace_back();
        copy_child(child, task.to->array_.back());
      }
    } else {
      for (const JsonEntry& entry : task.from->object_.entries_) {
        task.to->object_.entries_.push_back(JsonEntry{entry.key, JsonValue()});
        copy_child(entry.value, task.to->object_.entries_.back().value);
      }
    }
  }
}

JsonValue::JsonValue(const JsonValue& other) : kind_(Kind::null) { copy_tree(other); }

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) {
    JsonValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// ---- JsonValue: comparing -------------------------------------------------------

bool operator==(const JsonValue& a, const JsonValue& b) noexcept {
  struct Pair {
    const JsonValue* a;
    const JsonValue* b;
  };
  std::vector<Pair> pending{{&a, &b}};
  while (!pending.empty()) {
    Pair p = pending.back();
    pending.pop_back();
    if (p.a->kind() != p.b->kind()) return false;
    if (p.a->kind() == Kind::array) {
      const auto& xs = p.a->as_array();
      const auto& ys = p.b->as_array();
      if (xs.size() != ys.size()) return false;
      for (std::size_t i = 0; i < xs.size(); ++i) pending.push_back({&xs[i], &ys[i]});
    } else if (p.a->kind() == Kind::object) {
      const JsonObject& xs = p.a->as_object();
      const JsonObject& ys = p.b->as_object();
      if (xs.size() != ys.size()) return false;
      for (const JsonEntry *x = xs.begin(), *y = ys.begin(); x != xs.end(); ++x, ++y) {
        if (x->key != y->key) return false;
        pending.push_back({&x->value, &y->value});
      }
    } else if (!same_scalar(*p.a, *p.b)) {
      return false;
    }
  }
  return true;
}

}  // namespace kirvane::json
