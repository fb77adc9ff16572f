#include "addon/call_frame.h"

#include "addon/convert.h"

namespace kirvane::addon {

std::optional<NativeError> convert_entry_fields(napi_env env, const std::array<napi_value, 5>& argv,
                                                CallState& state, json::LineFields& fields) {
  if (auto error = convert_text_into(env, argv[0], state.level)) return error;
  if (auto error = convert_text_into(env, argv[1], state.message)) return error;
  Outcome<double> timestamp = convert_to_number(env, argv[2]);
  if (!timestamp.ok()) return std::move(timestamp.error());
  if (auto error = convert_text_into(env, argv[3], state.service)) return error;
  fields = json::LineFields{state.level.text(),   state.message.text(),   state.service.text(), timestamp.value(),
                            state.level.plain(),  state.message.plain(),  state.service.plain()};
  return std::nullopt;
}

}  // namespace kirvane::addon
