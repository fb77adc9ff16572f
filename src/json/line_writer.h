// The frame of one log line: "{", the four core fields merged in key order
// with whatever entries the caller writes between them, "}".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "json/json_value.h"
#include "json/json_writer.h"
#include "json/line_timestamp.h"

namespace kirvane::json {

struct LineFields {
  std::string_view level;
  std::string_view message;
  std::string_view service;
  double timestamp;
  // Set for each of the three texts known to need no escaping in JSON,
  // which is then copied between its quotes as it is.
  bool level_plain = false;
  bool message_plain = false;
  bool service_plain = false;
};

// True for the keys that name a core field; metadata entries under them are
// dropped, since the core fields always win.
inline bool is_core_key(std::string_view key) noexcept {
  return key == "level" || key == "message" || key == "service" || key == "timestamp";
}

// Writes into a std::string or an OutBuffer.
template <class Out>
class LineWriter {
 public:
  LineWriter(const LineFields& fields, Out& out) : fields_(fields), out_(out) { out_.push_back('{'); }

  // Writes the comma, the core fields that sort before `key`, then `key`
  // and its colon; the caller writes the value. `key` must not be a core key
  // and keys must come in ascending order.
  void start_entry(std::string_view key) {
    while (next_core_ < kCoreKeys.size() && key_less(kCoreKeys[next_core_], key)) write_core();
    separate();
    write_json_string(key, out_);
    out_.push_back(':');
  }

  // The same for a key whose JSON string form (quotes included) is `quoted`.
  void start_entry_quoted(std::string_view key, std::string_view quoted) {
    while (next_core_ < kCoreKeys.size() && key_less(kCoreKeys[next_core_], key)) write_core();
    separate();
    out_.append(quoted);
    out_.push_back(':');
  }

  // The remaining core fields and the closing brace.
  void finish() {
    while (next_core_ < kCoreKeys.size()) write_core();
    out_.push_back('}');
  }

 private:
  // In key order: level < message < service < timestamp.
  static constexpr std::array<std::string_view, 4> kCoreKeys = {"level", "message", "service", "timestamp"};

  void separate() {
    if (wrote_any_) out_.push_back(',');
    wrote_any_ = true;
  }
  void write_core() {
    separate();
    out_.push_back('"');
    out_.append(kCoreKeys[next_core_]);
    out_.append("\":");
    switch (next_core_++) {
      case 0: write_text(fields_.level, fields_.level_plain); break;
      case 1: write_text(fields_.message, fields_.message_plain); break;
      case 2: write_text(fields_.service, fields_.service_plain); break;
      default: write_timestamp_json(fields_.timestamp, out_); break;
    }
  }

  void write_text(std::string_view text, bool plain) {
    if (!plain) return write_json_string(text, out_);
    out_.push_back('"');
    out_.append(text);
    out_.push_back('"');
  }

  const LineFields& fields_;
  Out& out_;
  std::size_t next_core_ = 0;
  bool wrote_any_ = false;
};

}  // namespace kirvane::json
