// Reading a call: the argument slots and the strict conversion of the log
// entry's fields, in argument order, stopping at the first failure.
#pragma once

#include <node_api.h>

#include <array>
#include <cstddef>
#include <optional>

#include "addon/call_state.h"
#include "addon/native_error.h"
#include "json/line_writer.h"

namespace kirvane::addon {

template <std::size_t N>
Outcome<std::array<napi_value, N>> read_call(napi_env env,
                                             napi_callback_info info) {
  std::array<napi_value, N> argv{};
  std::size_t argc = N;
  const napi_status status =
      napi_get_cb_info(env, info, &argc, argv.data(), nullptr, nullptr);
  if (status != napi_ok) {
    return NativeError::of(status, "Failed to initialize napi function call.");
  }
  return argv;
}

// Level, message, timestamp and service, the first four arguments of every
// serializer, converted in that order into the call state's buffers; the
// fields borrow the buffers' texts.
std::optional<NativeError> convert_entry_fields(napi_env env, const std::array<napi_value, 5>& argv,
                                                CallState& state, json::LineFields& fields);

}  // namespace kirvane::addon
