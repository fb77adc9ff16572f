#include "addon/call_frame.h"

#include "addon/convert.h"

namespace kirvane::addon {

Outcome<EntryFields> convert_entry_fields(
    napi_env env, const std::array<napi_value, 5>& argv) {
  EntryFields fields;
  Outcome<std::string> level = convert_to_text(env, argv[0]);
  if (!level.ok()) return std::move(level.error());
  fields.level = std::move(level.value());

  Outcome<std::string> message = convert_to_text(env, argv[1]);
  if (!message.ok()) return std::move(message.error());
  fields.message = std::move(message.value());

  Outcome<double> timestamp = convert_to_number(env, argv[2]);
  if (!timestamp.ok()) return std::move(timestamp.error());
  fields.timestamp = timestamp.value();

  Outcome<std::string> service = convert_to_text(env, argv[3]);
  if (!service.ok()) return std::move(service.error());
  fields.service = std::move(service.value());
  return fields;
}

}  // namespace kirvane::addon
