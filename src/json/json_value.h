#pragma once

// The in-memory JSON tree: six kinds, three number forms, objects kept sorted
// by the UTF-8 bytes of their keys. Copying, comparing and dropping a tree
// walk it with explicit stacks, so a tree of any depth is safe to handle.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kirvane::json {

enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

// unsigned_integer: 0..2^64-1; negative_integer: -2^63..-1; floating: a double.
enum class NumberForm : std::uint8_t { unsigned_integer, negative_integer, floating };

class JsonValue;
struct JsonEntry;

// True when a sorts before b: byte-wise over the shorter length, then shorter first.
inline bool key_less(std::string_view a, std::string_view b) noexcept {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  // Most keys differ in their first byte; settle those without a call.
  if (common != 0 && a[0] != b[0]) return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
  const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  return order < 0 || (order == 0 && a.size() < b.size());
}

// A map from string keys to values, stored as one vector of entries sorted by key.
class JsonObject {
 public:
  JsonObject() noexcept;
  JsonObject(const JsonObject&);
  JsonObject(JsonObject&&) noexcept;
  JsonObject& operator=(const JsonObject&);
  JsonObject& operator=(JsonObject&&) noexcept;
  ~JsonObject();

  // Sorts the pairs by key (stable); of equal keys the last pair's value stays.
  // Already sorted input is only checked, not sorted again.
  static JsonObject from_pairs(std::vector<JsonEntry> pairs);
  // The same, moving the pairs out of storage the caller owns and later drops.
  static JsonObject from_moved_pairs(std::span<JsonEntry> pairs);

  // Adds the entry in its sorted place, or replaces the value of an equal key.
  void insert(std::string key, JsonValue value);

  const JsonValue* find(std::string_view key) const noexcept;
  JsonValue* find(std::string_view key) noexcept;

  std::size_t size() const noexcept;
  bool empty() const noexcept;
  void reserve(std::size_t count);

  // Iteration in key order. Keys are read-only so the order cannot break.
  const JsonEntry* begin() const noexcept;
  const JsonEntry* end() const noexcept;

  // Hands the sorted entries over, leaving the object empty.
  std::vector<JsonEntry> release_entries() noexcept;

 private:
  friend class JsonValue;
  std::vector<JsonEntry> entries_;
};

class JsonValue {
 public:
  JsonValue() noexcept : kind_(Kind::null), scalar_{} {}
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue();

  static JsonValue make_null() noexcept { return JsonValue(); }
  static JsonValue make_bool(bool value) noexcept;
  static JsonValue make_unsigned(std::uint64_t value) noexcept;
  // A negative value takes the negative form, any other the unsigned form.
  static JsonValue make_signed(std::int64_t value) noexcept;
  static JsonValue make_double(double value) noexcept;
  static JsonValue make_string(std::string value) noexcept;
  static JsonValue make_array(std::vector<JsonValue> items = {}) noexcept;
  static JsonValue make_object(JsonObject object = {}) noexcept;

  Kind kind() const noexcept { return kind_; }
  bool is_null() const noexcept { return kind_ == Kind::null; }

  // Each accessor requires the matching kind (and number form).
  bool as_bool() const noexcept { return scalar_.boolean; }
  NumberForm number_form() const noexcept { return form_; }
  std::uint64_t as_u64() const noexcept { return scalar_.u64; }
  std::int64_t as_i64() const noexcept { return scalar_.i64; }
  double as_double() const noexcept { return scalar_.f64; }

  const std::string& as_string() const noexcept { return string_; }
  std::string& as_string() noexcept { return string_; }
  const std::vector<JsonValue>& as_array() const noexcept { return array_; }
  std::vector<JsonValue>& as_array() noexcept { return array_; }
  const JsonObject& as_object() const noexcept { return object_; }
  JsonObject& as_object() noexcept { return object_; }

  // Same kinds, forms and contents; doubles compare by their bits.
  friend bool operator==(const JsonValue& a, const JsonValue& b) noexcept;

 private:
  union Scalar {
    bool boolean;
    std::uint64_t u64;
    std::int64_t i64;
    double f64;
  };

  static JsonValue make_number(NumberForm form, Scalar scalar) noexcept;
  void destroy() noexcept;
  void steal(JsonValue& other) noexcept;
  bool has_nested_containers() const noexcept;
  void release_tree() noexcept;
  void copy_shallow(const JsonValue& other);
  void copy_tree(const JsonValue& other);

  Kind kind_;
  NumberForm form_ = NumberForm::unsigned_integer;
  union {
    Scalar scalar_;
    std::string string_;
    std::vector<JsonValue> array_;
    JsonObject object_;
  };
};

struct JsonEntry {
  std::string key;
  JsonValue value;
};

// ---- inline definitions that need JsonEntry complete -------------------------

inline JsonObject::JsonObject() noexcept = default;
inline JsonObject::JsonObject(const JsonObject&) = default;
inline JsonObject::JsonObject(JsonObject&&) noexcept = default;
inline JsonObject& JsonObject::operator=(const JsonObject&) = default;
inline JsonObject& JsonObject::operator=(JsonObject&&) noexcept = default;
inline JsonObject::~JsonObject() = default;

inline std::size_t JsonObject::size() const noexcept { return entries_.size(); }
inline bool JsonObject::empty() const noexcept { return entries_.empty(); }
inline void JsonObject::reserve(std::size_t count) { entries_.reserve(count); }
inline const JsonEntry* JsonObject::begin() const noexcept { return entries_.data(); }
inline const JsonEntry* JsonObject::end() const noexcept { return entries_.data() + entries_.size(); }
inline std::vector<JsonEntry> JsonObject::release_entries() noexcept { return std::move(entries_); }

inline JsonValue::JsonValue(JsonValue&& other) noexcept : kind_(Kind::null) { steal(other); }

inline JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this == &other) return *this;
  if (kind_ == Kind::array || kind_ == Kind::object) {
    // other may live inside this tree: take it out before dropping the old value.
    JsonValue taken(std::move(other));
    destroy();
    steal(taken);
  } else {
    destroy();
    steal(other);
  }
  return *this;
}

inline JsonValue::~JsonValue() { destroy(); }

inline JsonValue JsonValue::make_bool(bool value) noexcept {
  JsonValue v;
  v.kind_ = Kind::boolean;
  v.scalar_.boolean = value;
  return v;
}

inline JsonValue JsonValue::make_number(NumberForm form, Scalar scalar) noexcept {
  JsonValue v;
  v.kind_ = Kind::number;
  v.form_ = form;
  v.scalar_ = scalar;
  return v;
}

inline JsonValue JsonValue::make_unsigned(std::uint64_t value) noexcept {
  return make_number(NumberForm::unsigned_integer, Scalar{.u64 = value});
}

inline JsonValue JsonValue::make_signed(std::int64_t value) noexcept {
  if (value >= 0) return make_unsigned(static_cast<std::uint64_t>(value));
  return make_number(NumberForm::negative_integer, Scalar{.i64 = value});
}

inline JsonValue JsonValue::make_double(double value) noexcept {
  return make_number(NumberForm::floating, Scalar{.f64 = value});
}

inline JsonValue JsonValue::make_string(std::string value) noexcept {
  JsonValue v;
  v.kind_ = Kind::string;
  new (&v.string_) std::string(std::move(value));
  return v;
}

inline JsonValue JsonValue::make_array(std::vector<JsonValue> items) noexcept {
  JsonValue v;
  v.kind_ = Kind::array;
  new (&v.array_) std::vector<JsonValue>(std::move(items));
  return v;
}

inline JsonValue JsonValue::make_object(JsonObject object) noexcept {
  JsonValue v;
  v.kind_ = Kind::object;
  new (&v.object_) JsonObject(std::move(object));
  return v;
}

inline void JsonValue::steal(JsonValue& other) noexcept {
  // Precondition: this holds no resources.
  kind_ = other.kind_;
  form_ = other.form_;
  switch (kind_) {
    case Kind::string: new (&string_) std::string(std::move(other.string_)); break;
    case Kind::array: new (&array_) std::vector<JsonValue>(std::move(other.array_)); break;
    case Kind::object: new (&object_) JsonObject(std::move(other.object_)); break;
    default: scalar_ = other.scalar_; break;
  }
  other.destroy();
  other.kind_ = Kind::null;
}

inline void JsonValue::destroy() noexcept {
  switch (kind_) {
    case Kind::string: string_.~basic_string(); break;
    case Kind::array:
      if (!array_.empty() && has_nested_containers()) release_tree();
      array_.~vector();
      break;
    case Kind::object:
      if (!object_.empty() && has_nested_containers()) release_tree();
      object_.~JsonObject();
      break;
    default: break;
  }
  kind_ = Kind::null;
}

}  // namespace kirvane::json
