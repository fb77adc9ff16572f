#include "serialize/from_json.h"

#include <optional>

#include "config/active_config.h"
#include "json/json_reader.h"
#include "json/line_assembly.h"
#include "serialize/markers.h"
#include "serialize/metadata_limit.h"
#include "serialize/metadata_mask.h"
#include "unicode/unicode.h"

namespace kirvane::serialize {

using json::JsonValue;

namespace {

// The metadata text trimmed and read, then limited. Empty text and "null"
// mean no metadata; nothing when the text is not JSON.
std::optional<JsonValue> read_metadata(std::string_view text) {
  const std::string_view trimmed = unicode::trim_white_space(text);
  if (trimmed.empty() || trimmed == "null") return JsonValue();
  std::optional<JsonValue> parsed = json::parse_json(trimmed);
  if (!parsed) return std::nullopt;
  return limit_json_value(std::move(*parsed));
}

}  // namespace

std::string fast_serialize_from_json(std::string_view level, std::string_view message,
                                     std::string_view service,
                                     std::string_view metadata_text,
                                     double timestamp) {
  const config::ConfigView view = config::read_active_config();
  std::optional<JsonValue> metadata = read_metadata(metadata_text);
  if (!metadata) return std::string(kInvalidMetadataJson);
  return json::assemble_line(level, message, service,
                             mask_json_value(std::move(*metadata), view), timestamp);
}

DualLines fast_serialize_from_json_dual(std::string_view level, std::string_view message,
                                        std::string_view service,
                                        std::string_view metadata_text,
                                        double timestamp) {
  const config::ConfigView view = config::read_active_config();
  const config::ConfigView raw_view = config::raw_view_of(view);
  std::optional<JsonValue> metadata = read_metadata(metadata_text);
  if (!metadata) {
    return DualLines{std::string(kInvalidMetadataJson),
                     std::string(kInvalidMetadataJson)};
  }
  // The masked walk reads the limited tree and copies its texts; the raw
  // walk then takes them.
  DualLines lines;
  lines.masked = json::assemble_line(level, message, service,
                                     mask_json_value(*metadata, view), timestamp);
  lines.raw = json::assemble_line(level, message, service,
                                  mask_json_value(std::move(*metadata), raw_view), timestamp);
  return lines;
}

}  // namespace kirvane::serialize
