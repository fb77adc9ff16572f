#include "json/line_assembly.h"

#include <array>
#include <cstddef>

#include "json/json_writer.h"
#include "json/line_timestamp.h"

namespace kirvane::json {

namespace {

constexpr std::size_t kInitialLineCapacity = 128;

// In key order: level < message < service < timestamp.
constexpr std::array<std::string_view, 4> kCoreKeys = {"level", "message", "service", "timestamp"};

bool is_core_key(std::string_view key) noexcept {
  return key == "level" || key == "message" || key == "service" || key == "timestamp";
}

}  // namespace

std::string assemble_line(std::string_view level, std::string_view message, std::string_view service,
                          const JsonValue& metadata, double timestamp) {
  std::string out;
  out.reserve(kInitialLineCapacity);
  out.push_back('{');
  // The comma after the previous entry, the key and the colon.
  auto start_entry = [&out](std::string_view key) {
    if (out.size() > 1) out.push_back(',');
    write_json_string(key, out);
    out.push_back(':');
  };
  const std::array<std::string_view, 3> texts = {level, message, service};
  std::size_t next_core = 0;
  auto write_core = [&] {
    start_entry(kCoreKeys[next_core]);
    if (next_core < texts.size()) {
      write_json_string(texts[next_core], out);
    } else {
      write_timestamp_json(timestamp, out);
    }
    ++next_core;
  };

  if (metadata.kind() == Kind::object) {
    // The sorted metadata entries merged with the core fields; metadata keys
    // that name a core field are skipped.
    for (const JsonEntry& entry : metadata.as_object()) {
      if (is_core_key(entry.key)) continue;
      while (next_core < kCoreKeys.size() && key_less(kCoreKeys[next_core], entry.key)) write_core();
      start_entry(entry.key);
      write_json(entry.value, out);
    }
  } else if (!metadata.is_null()) {
    // "metadata" sorts between "message" and "service".
    write_core();
    write_core();
    start_entry("metadata");
    write_json(metadata, out);
  }
  while (next_core < kCoreKeys.size()) write_core();
  out.push_back('}');
  return out;
}

}  // namespace kirvane::json
