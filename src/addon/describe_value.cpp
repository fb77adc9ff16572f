#include "addon/describe_value.h"

#include "addon/convert.h"
#include "addon/description_replacer.h"

namespace kirvane::addon {
namespace {

Outcome<std::string> coerced_text(napi_env env, napi_value value) {
  napi_value text = nullptr;
  if (napi_status status = napi_coerce_to_string(env, value, &text);
      status != napi_ok) {
    return NativeError::of(status);
  }
  std::string out;
  if (napi_status status = read_utf8(env, text, out); status != napi_ok) {
    return NativeError::of(status);
  }
  return out;
}

// The exception JSON.stringify raised becomes the thrown value of the error,
// so the caller catches exactly what it threw.
NativeError capture_exception(napi_env env) {
  napi_value exception = nullptr;
  if (napi_get_and_clear_last_exception(env, &exception) != napi_ok ||
      exception == nullptr) {
    return NativeError::of(napi_generic_failure);
  }
  std::string reason;
  if (Outcome<std::string> text = coerced_text(env, exception); text.ok()) {
    reason = std::move(text.value());
  } else {
    // A toString that throws must not replace the original exception.
    napi_value ignored = nullptr;
    napi_get_and_clear_last_exception(env, &ignored);
  }
  NativeError error = NativeError::of(napi_generic_failure, std::move(reason));
  if (napi_create_reference(env, exception, 1, &error.thrown) != napi_ok) {
    error.thrown = nullptr;
  }
  return error;
}

Outcome<std::string> describe_object(napi_env env, napi_value value) {
  napi_value global = nullptr;
  if (napi_status status = napi_get_global(env, &global); status != napi_ok) {
    return NativeError::of(status, "Get global object from Env failed");
  }
  napi_value json = nullptr;
  napi_value stringify = nullptr;
  napi_value undefined = nullptr;
  if (napi_status status = napi_get_named_property(env, global, "JSON", &json);
      status != napi_ok) {
    return NativeError::of(status);
  }
  if (napi_status status =
          napi_get_named_property(env, json, "stringify", &stringify);
      status != napi_ok) {
    return NativeError::of(status);
  }
  if (napi_status status = napi_get_undefined(env, &undefined);
      status != napi_ok) {
    return NativeError::of(status);
  }
  // Under a configuration that hides values, the replacer hides them here
  // too; otherwise JSON.stringify is called with the value alone.
  const config::ConfigView view = config::read_active_config();
  DescriptionReplacer replacer(view);
  napi_value arguments[2] = {value, nullptr};
  std::size_t argument_count = 1;
  if (DescriptionReplacer::hides_anything(view)) {
    Outcome<napi_value> function = replacer.function(env);
    if (!function.ok()) return std::move(function.error());
    arguments[1] = function.value();
    argument_count = 2;
  }
  napi_value text = nullptr;
  const napi_status status =
      napi_call_function(env, undefined, stringify, argument_count, arguments, &text);
  if (status == napi_pending_exception) return capture_exception(env);
  if (status != napi_ok) return NativeError::of(status);
  // JSON.stringify answers undefined for values it cannot show.
  Outcome<std::string> shown = coerced_text(env, text);
  if (!shown.ok()) return shown;
  return "Object " + shown.value();
}

Outcome<std::string> describe_function(napi_env env, napi_value value) {
  napi_value name = nullptr;
  if (napi_status status = napi_get_named_property(env, value, "name", &name);
      status != napi_ok) {
    return NativeError::of(status);
  }
  std::string text;
  if (napi_status status = read_utf8(env, name, text); status != napi_ok) {
    return NativeError::of(status);
  }
  return "function " + (text.empty() ? std::string("anonymous") : text) +
         "(..) ";
}

}  // namespace

Outcome<std::string> describe_value(napi_env env, napi_value value) {
  napi_valuetype type;
  if (napi_status status = napi_typeof(env, value, &type); status != napi_ok) {
    return NativeError::of(status);
  }
  switch (type) {
    case napi_boolean:
    case napi_number:
      return coerced_text(env, value);
    case napi_object:
      return describe_object(env, value);
    case napi_function:
      return describe_function(env, value);
    default:
      return std::string(type_name(type));
  }
}

}  // namespace kirvane::addon
