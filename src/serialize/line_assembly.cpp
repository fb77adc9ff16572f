#include "serialize/line_assembly.h"

#include <array>
#include <string_view>
#include <vector>

#include "serialize/json_writer.h"
#include "serialize/line_timestamp.h"

namespace kirvane::json {

namespace {

constexpr std::size_t kInitialLineCapacity = 128;

bool is_core_key(std::string_view key) noexcept {
  return key == "level" || key == "message" || key == "service" || key == "timestamp";
}

// Merges the sorted core entries with the sorted metadata entries, skipping
// metadata keys that name a core field.
std::vector<JsonEntry> merge_entries(std::array<JsonEntry, 4>& core, std::vector<JsonEntry> metadata) {
  std::vector<JsonEntry> merged;
  merged.reserve(metadata.size() + core.size());
  std::size_t next_core = 0;
  for (JsonEntry& entry : metadata) {
    if (is_core_key(entry.key)) continue;
    while (next_core < core.size() && key_less(core[next_core].key, entry.key)) {
      merged.push_back(std::move(core[next_core++]));
    }
    merged.push_back(std::move(entry));
  }
  while (next_core < core.size()) merged.push_back(std::move(core[next_core++]));
  return merged;
}

}  // namespace

std::string assemble_line(std::string level, std::string message, std::string service, JsonValue metadata,
                          double timestamp) {
  // Already in key order: level < message < service < timestamp.
  std::array<JsonEntry, 4> core = {
      JsonEntry{"level", JsonValue::make_string(std::move(level))},
      JsonEntry{"message", JsonValue::make_string(std::move(message))},
      JsonEntry{"service", JsonValue::make_string(std::move(service))},
      JsonEntry{"timestamp", timestamp_value(timestamp)},
  };
  std::vector<JsonEntry> entries;
  if (metadata.kind() == Kind::object) {
    entries = merge_entries(core, metadata.as_object().release_entries());
  } else {
    entries.reserve(core.size() + 1);
    for (std::size_t i = 0; i < core.size(); ++i) {
      // "metadata" sorts between "message" and "service".
      if (i == 2 && !metadata.is_null()) entries.push_back(JsonEntry{"metadata", std::move(metadata)});
      entries.push_back(std::move(core[i]));
    }
  }
  // The entries are sorted and unique, so building the object only checks them.
  const JsonValue line = JsonValue::make_object(JsonObject::from_pairs(std::move(entries)));
  std::string out;
  out.reserve(kInitialLineCapacity);
  write_json(line, out);
  return out;
}

}  // namespace kirvane::json
