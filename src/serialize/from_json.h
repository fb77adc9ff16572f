// The serializers whose metadata arrives as JSON text.
#pragma once

#include <string>
#include <string_view>

namespace kirvane::serialize {

// One log line, or the invalid-metadata text when the metadata cannot be
// read. Never fails.
std::string fast_serialize_from_json(std::string_view level, std::string_view message,
                                     std::string_view service,
                                     std::string_view metadata_text,
                                     double timestamp);

struct DualLines {
  std::string masked;
  std::string raw;
};

// The masked line and the raw line (no sensitive names, redaction patterns
// or masking rules) of one entry, from one reading of the metadata.
DualLines fast_serialize_from_json_dual(std::string_view level, std::string_view message,
                                        std::string_view service,
                                        std::string_view metadata_text,
                                        double timestamp);

}  // namespace kirvane::serialize
