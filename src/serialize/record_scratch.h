// What the record path keeps from record to record on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kirvane::serialize {

// One metadata entry of a record's line: a root entry of the record's tape,
// under its own key or a renamed one.
struct RecordEntry {
  std::string_view key;
  std::uint32_t value;  // node index
  bool key_from_text;   // the key lies in the record's text, quotes around it
};

struct RecordScratch {
  std::vector<RecordEntry> entries;
  // Keys of renamed fields, one per line field name.
  std::array<std::string, 4> renamed;
  std::string level;    // a numeric level written as text
  std::string message;  // the cleaned message, or a line made valid UTF-8
  std::string unparsed;  // the metadata text of a line that is no record
};

}  // namespace kirvane::serialize
