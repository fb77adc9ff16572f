// Reads the configuration text into a `FastSerializeConfig`. Each record may
// be written as an object (keys in any order, unknown keys skipped) or as an
// array of its values in declared order; both forms mix freely.
//
// A rejection's message reads "<path> at byte <offset>: <what>", the path
// naming the value ("maskingRules[3].spec.maskChar", or "the document").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_error.h"
#include "config/config_records.h"

namespace kirvane::config {

// A key that no record lists, skipped with its value.
struct UnknownKey {
  std::string path;             // "maskingRules[0].spec.keepafter"
  std::size_t offset = 0;       // byte offset of the key's opening quote
  std::string_view suggestion;  // a listed key an edit or two away, or empty
};

// Where the reader found things, for messages and for checking a document.
struct DocumentNotes {
  std::vector<std::size_t> redact_pattern_offsets;  // one per redactPatterns entry
  std::vector<std::size_t> rule_pattern_offsets;    // one per maskingRules entry
  std::vector<UnknownKey> unknown_keys;             // in document order
};

ConfigResult<FastSerializeConfig> read_config_document(std::string_view text);
ConfigResult<FastSerializeConfig> read_config_document(std::string_view text,
                                                       DocumentNotes& notes);

}  // namespace kirvane::config
