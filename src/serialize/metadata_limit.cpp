#include "serialize/metadata_limit.h"

#include <vector>

namespace kirvane::serialize {

using json::JsonEntry;
using json::JsonObject;
using json::JsonValue;
using json::Kind;

namespace {

// Cuts one container to its limit; its kept children are visited later.
void limit_container(JsonValue& value, std::size_t max_entries,
                     std::size_t max_elements) {
  if (value.kind() == Kind::array) {
    std::vector<JsonValue>& items = value.as_array();
    if (items.size() > max_elements) {
      const std::size_t omitted = items.size() - max_elements;
      items.resize(max_elements);
      items.push_back(JsonValue::make_string(omitted_items_marker(omitted)));
    }
    return;
  }
  JsonObject& object = value.as_object();
  if (object.size() <= max_entries) return;
  const std::size_t omitted = object.size() - max_entries;
  std::vector<JsonEntry> entries = object.release_entries();
  entries.resize(max_entries);
  object = JsonObject::from_pairs(std::move(entries));
  object.insert(std::string(kTruncatedKey),
                JsonValue::make_string(omitted_keys_marker(omitted)));
}

}  // namespace

JsonValue limit_json_value(JsonValue value, std::size_t max_entries,
                           std::size_t max_elements) {
  // Containers are cut before their children are pushed, so the pointers on
  // the stack stay valid: nothing above them changes afterwards.
  std::vector<JsonValue*> pending{&value};
  while (!pending.empty()) {
    JsonValue* current = pending.back();
    pending.pop_back();
    const Kind kind = current->kind();
    if (kind != Kind::array && kind != Kind::object) continue;
    limit_container(*current, max_entries, max_elements);
    if (kind == Kind::array) {
      for (JsonValue& item : current->as_array()) {
        if (item.kind() == Kind::array || item.kind() == Kind::object) {
          pending.push_back(&item);
        }
      }
    } else {
      for (const JsonEntry& entry : current->as_object()) {
        const Kind child = entry.value.kind();
        if (child == Kind::array || child == Kind::object) {
          pending.push_back(const_cast<JsonValue*>(&entry.value));
        }
      }
    }
  }
  return value;
}

}  // namespace kirvane::serialize
