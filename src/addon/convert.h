// Strict conversions between JavaScript values and native values. Nothing
// is coerced: a string argument must be a string, a number a number.
#pragma once

#include <node_api.h>

#include <optional>
#include <string>
#include <string_view>

#include "addon/native_error.h"
#include "addon/text_buffer.h"

namespace kirvane::addon {

// The word naming the add-on's implementation language in messages.
inline constexpr std::string_view kNativeLanguage = "C++";

Outcome<std::string> convert_to_text(napi_env env, napi_value value);

// The same into a reused buffer; nothing on success, else the failure.
// `note_plain` as TextBuffer::read takes it.
std::optional<NativeError> convert_text_into(napi_env env, napi_value value, TextBuffer& buffer,
                                             bool note_plain = true);
Outcome<double> convert_to_number(napi_env env, napi_value value);

// Reads a JavaScript string as UTF-8 without describing failures: the walker
// discards them anyway. Appends nothing on failure.
napi_status read_utf8(napi_env env, napi_value value, std::string& out);

Outcome<napi_value> text_result(napi_env env, std::string_view text);

// The same for a serializer's line: a line of ASCII bytes is handed over as
// a one-byte string, which the host copies without decoding.
Outcome<napi_value> line_result(napi_env env, std::string_view line);
Outcome<napi_value> boolean_result(napi_env env, bool value);

// "Undefined", "Null", ... as used in conversion messages.
std::string_view type_name(napi_valuetype type);

}  // namespace kirvane::addon
