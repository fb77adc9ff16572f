#include "addon/convert.h"

#include "addon/describe_value.h"
#include "unicode/utf8.h"

namespace kirvane::addon {

std::string_view type_name(napi_valuetype type) {
  switch (type) {
    case napi_undefined: return "Undefined";
    case napi_null: return "Null";
    case napi_boolean: return "Boolean";
    case napi_number: return "Number";
    case napi_string: return "String";
    case napi_symbol: return "Symbol";
    case napi_object: return "Object";
    case napi_function: return "Function";
    case napi_external: return "External";
    default: return "Unknown";
  }
}

napi_status read_utf8(napi_env env, napi_value value, std::string& out) {
  // Most texts are short: one call into a buffer on the stack reads them
  // whole. The host never splits a character when the buffer is too small,
  // so a text that stops more than one character short of the end is
  // complete.
  char buffer[256];
  std::size_t written = 0;
  napi_status status =
      napi_get_value_string_utf8(env, value, buffer, sizeof buffer, &written);
  if (status != napi_ok) return status;
  constexpr std::size_t kLongestCharacter = 4;
  if (written + kLongestCharacter < sizeof buffer - 1) {
    out.append(buffer, written);
    return napi_ok;
  }

  std::size_t length = 0;
  status = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) return status;
  const std::size_t start = out.size();
  out.resize(start + length);
  // The host writes a terminating NUL after the text; std::string keeps room
  // for it at data()[size()].
  status = napi_get_value_string_utf8(env, value, out.data() + start,
                                      length + 1, &written);
  out.resize(status == napi_ok ? start + written : start);
  return status;
}

namespace {

NativeError text_conversion_error(napi_env env, napi_value value, napi_status status) {
  Outcome<std::string> description = describe_value(env, value);
  if (!description.ok()) return std::move(description.error());
  std::string message = "Failed to convert JavaScript value `";
  message += description.value();
  message += "` into ";
  message += kNativeLanguage;
  message += " type `String`";
  return NativeError::of(status, std::move(message));
}

}  // namespace

Outcome<std::string> convert_to_text(napi_env env, napi_value value) {
  std::string text;
  const napi_status status = read_utf8(env, value, text);
  if (status == napi_ok) return text;
  return text_conversion_error(env, value, status);
}

std::optional<NativeError> convert_text_into(napi_env env, napi_value value, TextBuffer& buffer) {
  const napi_status status = buffer.read(env, value);
  if (status == napi_ok) return std::nullopt;
  return text_conversion_error(env, value, status);
}

Outcome<double> convert_to_number(napi_env env, napi_value value) {
  double number = 0;
  const napi_status status = napi_get_value_double(env, value, &number);
  if (status == napi_ok) return number;

  napi_valuetype type;
  if (napi_status typeof_status = napi_typeof(env, value, &type);
      typeof_status != napi_ok) {
    return NativeError::of(typeof_status);
  }
  std::string message = "Failed to convert napi value ";
  message += type_name(type);
  message += " into ";
  message += kNativeLanguage;
  message += " type `f64`";
  return NativeError::of(status, std::move(message));
}

Outcome<napi_value> text_result(napi_env env, std::string_view text) {
  napi_value result = nullptr;
  const napi_status status =
      napi_create_string_utf8(env, text.data(), text.size(), &result);
  if (status == napi_ok) return result;
  std::string message = "Failed to convert ";
  message += kNativeLanguage;
  message += " `String` into napi `string`";
  return NativeError::of(status, std::move(message));
}

Outcome<napi_value> line_result(napi_env env, std::string_view line) {
  if (!unicode::utf8::is_ascii(line)) return text_result(env, line);
  napi_value result = nullptr;
  if (napi_create_string_latin1(env, line.data(), line.size(), &result) == napi_ok) return result;
  return text_result(env, line);
}

Outcome<napi_value> boolean_result(napi_env env, bool value) {
  napi_value result = nullptr;
  const napi_status status = napi_get_boolean(env, value, &result);
  if (status == napi_ok) return result;
  std::string message = "Failed to convert ";
  message += kNativeLanguage;
  message += " type `bool` into napi value";
  return NativeError::of(status, std::move(message));
}

}  // namespace kirvane::addon
