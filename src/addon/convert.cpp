#include "addon/convert.h"

#include <cstdint>
#include <cstring>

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

std::optional<NativeError> convert_text_into(napi_env env, napi_value value, TextBuffer& buffer,
                                             bool note_plain) {
  const napi_status status = buffer.read(env, value, note_plain);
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

namespace {

// A line's characters in the narrowest form the host takes without
// decoding: one byte each when every one is below U+0100, else UTF-16.
// Nothing when the text is not valid UTF-8, which the host then decodes
// (and mends) itself.
struct NarrowLine {
  std::string latin1;
  std::u16string utf16;
  bool wide = false;
};

// The end of the run of ASCII bytes that starts at `p`.
const char* ascii_run_end(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (p != end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

bool narrow_line(std::string_view line, NarrowLine& out) {
  out.latin1.clear();
  out.utf16.clear();
  out.wide = false;
  const char* p = line.data();
  const char* end = p + line.size();
  while (p != end) {
    const char* run_end = ascii_run_end(p, end);
    if (out.wide) {
      out.utf16.append(p, run_end);
    } else {
      out.latin1.append(p, run_end);
    }
    p = run_end;
    if (p == end) break;
    const unicode::utf8::Decoded d =
        unicode::utf8::decode(line, static_cast<std::size_t>(p - line.data()));
    if (!d.valid) return false;
    p += d.length;
    if (!out.wide && d.code_point < 0x100) {
      out.latin1.push_back(static_cast<char>(d.code_point));
      continue;
    }
    if (!out.wide) {
      out.wide = true;
      out.utf16.resize(out.latin1.size());
      for (std::size_t i = 0; i < out.latin1.size(); ++i) {
        out.utf16[i] = static_cast<unsigned char>(out.latin1[i]);
      }
    }
    if (d.code_point < 0x10000) {
      out.utf16.push_back(static_cast<char16_t>(d.code_point));
    } else {
      const char32_t v = d.code_point - 0x10000;
      out.utf16.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.utf16.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return true;
}

}  // namespace

Outcome<napi_value> line_result(napi_env env, std::string_view line) {
  napi_value result = nullptr;
  if (unicode::utf8::is_ascii(line)) {
    if (napi_create_string_latin1(env, line.data(), line.size(), &result) == napi_ok) return result;
    return text_result(env, line);
  }
  // The host decodes UTF-8 a byte at a time; handing it the characters
  // already decoded is much faster on long lines. The buffers are the
  // thread's own and only live during this call, which runs no JavaScript.
  thread_local NarrowLine narrow;
  if (narrow_line(line, narrow)) {
    const napi_status status =
        narrow.wide ? napi_create_string_utf16(env, narrow.utf16.data(), narrow.utf16.size(), &result)
                    : napi_create_string_latin1(env, narrow.latin1.data(), narrow.latin1.size(), &result);
    if (status == napi_ok) return result;
  }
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
