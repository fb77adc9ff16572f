#include "addon/entry_points.h"

#include <string>

#include "addon/call_frame.h"
#include "addon/convert.h"
#include "config/configure_native.h"
#include "serialize/from_json.h"
#include "addon/js_value_walker_napi.h"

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

// The {masked, raw} object of the dual serializer, properties in that order.
Outcome<napi_value> dual_result(napi_env env, const serialize::DualLines& lines) {
  napi_value object = nullptr;
  if (napi_status status = napi_create_object(env, &object); status != napi_ok) {
    return NativeError::of(status);
  }
  const struct {
    const char* field;
    const std::string* text;
  } properties[] = {{"masked", &lines.masked}, {"raw", &lines.raw}};
  for (const auto& property : properties) {
    Outcome<napi_value> text = text_result(env, *property.text);
    if (!text.ok()) return std::move(text.error());
    if (napi_status status =
            napi_set_named_property(env, object, property.field, text.value());
        status != napi_ok) {
      return NativeError::of(status, std::string("Failed to set property with field `") +
                                         property.field + "`");
    }
  }
  return object;
}

// The five arguments of the two JSON serializers, converted in order.
struct JsonEntryCall {
  EntryFields fields;
  std::string metadata;
};

Outcome<JsonEntryCall> read_json_entry_call(napi_env env, napi_callback_info info) {
  auto argv = read_call<5>(env, info);
  if (!argv.ok()) return std::move(argv.error());
  auto fields = convert_entry_fields(env, argv.value());
  if (!fields.ok()) return std::move(fields.error());
  auto metadata = convert_to_text(env, argv.value()[4]);
  if (!metadata.ok()) return std::move(metadata.error());
  return JsonEntryCall{std::move(fields.value()), std::move(metadata.value())};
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
  const EntryFields& entry = fields.value();
  const std::string line = serialize::fast_serialize(
      env, entry.level, entry.message, entry.service, argv.value()[4], entry.timestamp);
  return finish(env, text_result(env, line));
}

napi_value configure_native(napi_env env, napi_callback_info info) {
  auto argv = read_call<1>(env, info);
  if (!argv.ok()) return fail(env, std::move(argv.error()));
  auto text = convert_to_text(env, argv.value()[0]);
  if (!text.ok()) return fail(env, std::move(text.error()));
  return finish(env, boolean_result(env, config::configure_native(text.value())));
}

napi_value fast_serialize_from_json(napi_env env, napi_callback_info info) {
  auto call = read_json_entry_call(env, info);
  if (!call.ok()) return fail(env, std::move(call.error()));
  const JsonEntryCall& entry = call.value();
  const std::string line = serialize::fast_serialize_from_json(
      entry.fields.level, entry.fields.message, entry.fields.service, entry.metadata,
      entry.fields.timestamp);
  return finish(env, text_result(env, line));
}

napi_value fast_serialize_from_json_dual(napi_env env,
                                         napi_callback_info info) {
  auto call = read_json_entry_call(env, info);
  if (!call.ok()) return fail(env, std::move(call.error()));
  const JsonEntryCall& entry = call.value();
  const serialize::DualLines lines = serialize::fast_serialize_from_json_dual(
      entry.fields.level, entry.fields.message, entry.fields.service, entry.metadata,
      entry.fields.timestamp);
  return finish(env, dual_result(env, lines));
}

}  // namespace kirvane::addon
