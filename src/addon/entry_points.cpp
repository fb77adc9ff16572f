#include "addon/entry_points.h"

#include <string>

#include "addon/call_frame.h"
#include "addon/convert.h"

namespace kirvane::addon {
namespace {

// Hands a result to JavaScript, or throws the failure and returns nothing.
napi_value finish(napi_env env, Outcome<napi_value> result) {
  if (result.ok()) return result.value();
  throw_native_error(env, std::move(result.error()));
  return nullptr;
}

napi_value fail(napi_env env, NativeError error) {
  throw_native_error(env, std::move(error));
  return nullptr;
}

napi_value undefined_value(napi_env env) {
  napi_value result = nullptr;
  napi_get_undefined(env, &result);
  return result;
}

}  // namespace

napi_value ping(napi_env env, napi_callback_info) {
  return finish(env, text_result(env, "pong"));
}

napi_value fast_serialize(napi_env env, napi_callback_info info) {
  auto argv = read_call<5>(env, info);
  if (!argv.ok()) return fail(env, std::move(argv.error()));
  auto fields = convert_entry_fields(env, argv.value());
  if (!fields.ok()) return fail(env, std::move(fields.error()));
  return undefined_value(env);
}

napi_value configure_native(napi_env env, napi_callback_info info) {
  auto argv = read_call<1>(env, info);
  if (!argv.ok()) return fail(env, std::move(argv.error()));
  auto text = convert_to_text(env, argv.value()[0]);
  if (!text.ok()) return fail(env, std::move(text.error()));
  return undefined_value(env);
}

napi_value fast_serialize_from_json(napi_env env, napi_callback_info info) {
  auto argv = read_call<5>(env, info);
  if (!argv.ok()) return fail(env, std::move(argv.error()));
  auto fields = convert_entry_fields(env, argv.value());
  if (!fields.ok()) return fail(env, std::move(fields.error()));
  auto metadata = convert_to_text(env, argv.value()[4]);
  if (!metadata.ok()) return fail(env, std::move(metadata.error()));
  return undefined_value(env);
}

napi_value fast_serialize_from_json_dual(napi_env env,
                                         napi_callback_info info) {
  auto argv = read_call<5>(env, info);
  if (!argv.ok()) return fail(env, std::move(argv.error()));
  auto fields = convert_entry_fields(env, argv.value());
  if (!fields.ok()) return fail(env, std::move(fields.error()));
  auto metadata = convert_to_text(env, argv.value()[4]);
  if (!metadata.ok()) return fail(env, std::move(metadata.error()));
  return undefined_value(env);
}

}  // namespace kirvane::addon
