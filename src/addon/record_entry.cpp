#include "addon/record_entry.h"

#include <chrono>
#include <limits>
#include <optional>
#include <memory>
#include <string>

#include "addon/call_frame.h"
#include "addon/call_state.h"
#include "addon/convert.h"
#include "addon/entry_guard.h"
#include "addon/native_error.h"
#include "json/line_timestamp.h"
#include "masking/markers.h"
#include "masking/sanitize_string_value.h"
#include "serialize/record_format.h"
#include "serialize/record_line.h"

namespace kirvane::addon {
namespace {

// A format as JavaScript holds it, with the count of records it was given
// that had no readable time. An external belongs to the one JavaScript
// thread that made it, so the count needs no synchronisation.
struct HeldFormat {
  serialize::RecordFormat format;
  std::uint64_t time_replaced = 0;
};

// Tells our externals from anyone else's.
constexpr napi_type_tag kFormatTag = {0x6b6972766e726563ull, 0x6f7264666d743031ull};

double now_ms() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

Outcome<HeldFormat*> held_format(napi_env env, napi_value value) {
  bool tagged = false;
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, value, &type) != napi_ok || type != napi_external ||
      napi_check_object_type_tag(env, value, &kFormatTag, &tagged) != napi_ok || !tagged) {
    return NativeError::of(napi_invalid_arg, "A record format made by createRecordFormat was expected");
  }
  void* data = nullptr;
  if (napi_status status = napi_get_value_external(env, value, &data); status != napi_ok) {
    return NativeError::of(status);
  }
  return static_cast<HeldFormat*>(data);
}

Outcome<napi_value> number_result(napi_env env, double value) {
  napi_value result = nullptr;
  if (napi_status status = napi_create_double(env, value, &result); status != napi_ok) {
    return NativeError::of(status);
  }
  return result;
}

napi_value create_record_format_call(napi_env env, napi_callback_info info) {
  auto argv = read_call<1>(env, info);
  if (!argv.ok()) return fail_call(env, std::move(argv.error()));
  auto text = convert_to_text(env, argv.value()[0]);
  if (!text.ok()) return fail_call(env, std::move(text.error()));
  serialize::RecordFormatResult read = serialize::read_record_format(text.value());
  if (!read.error.empty()) return finish_call(env, text_result(env, read.error));

  auto held = std::make_unique<HeldFormat>();
  held->format = std::move(read.format);
  napi_value external = nullptr;
  napi_status status = napi_create_external(
      env, held.get(), [](napi_env, void* data, void*) { delete static_cast<HeldFormat*>(data); }, nullptr,
      &external);
  if (status != napi_ok) return fail_call(env, NativeError::of(status, "Failed to create a record format"));
  held.release();
  status = napi_type_tag_object(env, external, &kFormatTag);
  if (status != napi_ok) return fail_call(env, NativeError::of(status));
  return external;
}

napi_value serialize_record_call(napi_env env, napi_callback_info info) {
  auto argv = read_call<3>(env, info);
  if (!argv.ok()) return fail_call(env, std::move(argv.error()));
  Outcome<HeldFormat*> held = held_format(env, argv.value()[0]);
  if (!held.ok()) return fail_call(env, std::move(held.error()));
  CallStateLease state;
  if (auto error = convert_text_into(env, argv.value()[1], state->metadata, false)) {
    return fail_call(env, std::move(*error));
  }
  json::OutBuffer& line = state->core.line;
  const serialize::RecordStatus status = serialize::write_record_line(
      config::read_active_config(), held.value()->format, state->metadata.text(), now_ms(), state->core, line);
  if (status == serialize::RecordStatus::time_replaced) {
    ++held.value()->time_replaced;
  }
  // A third argument true asks for the line with its newline, so a stream
  // writes it as it comes, without joining two strings first.
  bool with_newline = false;
  if (napi_get_value_bool(env, argv.value()[2], &with_newline) == napi_ok && with_newline) line.push_back('\n');
  return finish_call(env, line_result(env, line.view()));
}

napi_value serialize_record_lines_call(napi_env env, napi_callback_info info) {
  auto argv = read_call<4>(env, info);
  if (!argv.ok()) return fail_call(env, std::move(argv.error()));
  Outcome<HeldFormat*> held = held_format(env, argv.value()[0]);
  if (!held.ok()) return fail_call(env, std::move(held.error()));
  void* bytes = nullptr;
  std::size_t length = 0;
  bool is_buffer = false;
  if (napi_is_buffer(env, argv.value()[1], &is_buffer) != napi_ok || !is_buffer ||
      napi_get_buffer_info(env, argv.value()[1], &bytes, &length) != napi_ok) {
    return fail_call(env, NativeError::of(napi_invalid_arg, "A Buffer of JSON lines was expected"));
  }
  Outcome<double> first_line = convert_to_number(env, argv.value()[2]);
  if (!first_line.ok()) return fail_call(env, std::move(first_line.error()));
  bool stop_at_unparsed = false;
  napi_get_value_bool(env, argv.value()[3], &stop_at_unparsed);

  CallStateLease state;
  json::OutBuffer& out = state->core.raw_line;
  out.clear();
  const serialize::RecordLinesSummary summary = serialize::append_record_lines(
      config::read_active_config(), held.value()->format,
      std::string_view(static_cast<const char*>(bytes), length), static_cast<std::uint64_t>(first_line.value()),
      now_ms(), stop_at_unparsed, state->core, out);
  held.value()->time_replaced += summary.time_replaced;

  napi_value result = nullptr;
  napi_value output = nullptr;
  if (napi_status status = napi_create_array_with_length(env, 7, &result); status != napi_ok) {
    return fail_call(env, NativeError::of(status));
  }
  if (napi_status status = napi_create_buffer_copy(env, out.size(), out.data(), nullptr, &output);
      status != napi_ok) {
    return fail_call(env, NativeError::of(status, "Failed to create the output buffer"));
  }
  const double counts[] = {static_cast<double>(summary.records), static_cast<double>(summary.unparsed),
                           static_cast<double>(summary.time_replaced), static_cast<double>(summary.consumed),
                           static_cast<double>(summary.stopped_at_line), static_cast<double>(summary.lines)};
  // The elements are defined, not set: an index setter that code put on
  // Array.prototype never sees them or takes one.
  static constexpr const char* kIndices[] = {"0", "1", "2", "3", "4", "5", "6"};
  napi_property_descriptor elements[7] = {};
  for (std::uint32_t i = 0; i < 7; ++i) {
    elements[i].utf8name = kIndices[i];
    elements[i].attributes = napi_default_jsproperty;
    if (i == 0) {
      elements[i].value = output;
      continue;
    }
    Outcome<napi_value> count = number_result(env, counts[i - 1]);
    if (!count.ok()) return fail_call(env, std::move(count.error()));
    elements[i].value = count.value();
  }
  if (napi_status status = napi_define_properties(env, result, 7, elements); status != napi_ok) {
    return fail_call(env, NativeError::of(status));
  }
  return result;
}

napi_value record_time_replaced_call(napi_env env, napi_callback_info info) {
  auto argv = read_call<1>(env, info);
  if (!argv.ok()) return fail_call(env, std::move(argv.error()));
  Outcome<HeldFormat*> held = held_format(env, argv.value()[0]);
  if (!held.ok()) return fail_call(env, std::move(held.error()));
  return finish_call(env,
                number_result(env, static_cast<double>(held.value()->time_replaced)));
}

napi_value read_timestamp_text_call(napi_env env, napi_callback_info info) {
  auto argv = read_call<1>(env, info);
  if (!argv.ok()) return fail_call(env, std::move(argv.error()));
  CallStateLease state;
  if (auto error = convert_text_into(env, argv.value()[0], state->message)) return fail_call(env, std::move(*error));
  const std::optional<double> millis = json::read_timestamp_text(state->message.text());
  return finish_call(env, number_result(env, millis.value_or(std::numeric_limits<double>::quiet_NaN())));
}

napi_value clean_text_call(napi_env env, napi_callback_info info) {
  auto argv = read_call<1>(env, info);
  if (!argv.ok()) return fail_call(env, std::move(argv.error()));
  CallStateLease state;
  if (auto error = convert_text_into(env, argv.value()[0], state->message)) return fail_call(env, std::move(*error));
  const std::string_view text = state->message.text();
  const masking::CleanedText cleaned =
      masking::clean_string_value(config::read_active_config(), text, state->core.walk.strings);
  json::OutBuffer& out = state->core.line;
  out.assign(cleaned.text);
  if (cleaned.cut) out.append(masking::kEllipsis);
  return finish_call(env, text_result(env, out.view()));
}

}  // namespace

napi_value create_record_format(napi_env env, napi_callback_info info) {
  return guard_entry(env, kOutOfMemory, [&] { return create_record_format_call(env, info); });
}

napi_value serialize_record(napi_env env, napi_callback_info info) {
  return guard_entry(env, kLogEntryTooLarge, [&] { return serialize_record_call(env, info); });
}

napi_value serialize_record_lines(napi_env env, napi_callback_info info) {
  return guard_entry(env, kLogEntryTooLarge, [&] { return serialize_record_lines_call(env, info); });
}

napi_value record_time_replaced(napi_env env, napi_callback_info info) {
  return guard_entry(env, kOutOfMemory, [&] { return record_time_replaced_call(env, info); });
}

napi_value read_timestamp_text(napi_env env, napi_callback_info info) {
  return guard_entry(env, kOutOfMemory, [&] { return read_timestamp_text_call(env, info); });
}

napi_value clean_text(napi_env env, napi_callback_info info) {
  return guard_entry(env, kLogEntryTooLarge, [&] { return clean_text_call(env, info); });
}

}  // namespace kirvane::addon
