// Module entry: the export table and its registration, once per JavaScript
// environment (main thread and each worker).
#include <node_api.h>

#include <array>
#include <string>
#include <string_view>

#include "addon/entry_points.h"
#include "addon/native_error.h"

namespace {

using kirvane::addon::NativeError;

struct ExportEntry {
  std::string_view js_name;      // NUL-terminated literal
  std::string_view native_name;  // used in registration failure messages
  napi_callback entry_point;
};

constexpr std::array<ExportEntry, 5> kExports = {{
    {"ping", "ping", kirvane::addon::ping},
    {"fastSerialize", "fast_serialize", kirvane::addon::fast_serialize},
    {"configureNative", "configure_native", kirvane::addon::configure_native},
    {"fastSerializeFromJson", "fast_serialize_from_json",
     kirvane::addon::fast_serialize_from_json},
    {"fastSerializeFromJsonDual", "fast_serialize_from_json_dual",
     kirvane::addon::fast_serialize_from_json_dual},
}};

void register_export(napi_env env, napi_value exports,
                     const ExportEntry& entry) {
  napi_value function = nullptr;
  napi_status status =
      napi_create_function(env, entry.js_name.data(), entry.js_name.size(),
                           entry.entry_point, nullptr, &function);
  if (status != napi_ok) {
    kirvane::addon::throw_native_error(
        env, NativeError::of(status, "Failed to register function `" +
                                         std::string(entry.native_name) + "`"));
    return;
  }
  status = napi_set_named_property(env, exports, entry.js_name.data(), function);
  if (status != napi_ok) {
    kirvane::addon::throw_native_error(
        env, NativeError::of(status, "Failed to attach function `" +
                                         std::string(entry.js_name) +
                                         "` to the exports object"));
  }
}

}  // namespace

extern "C" NAPI_MODULE_EXPORT napi_value
napi_register_module_v1(napi_env env, napi_value exports) {
  for (const ExportEntry& entry : kExports) register_export(env, exports, entry);
  return exports;
}
