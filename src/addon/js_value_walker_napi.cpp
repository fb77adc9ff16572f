#include "addon/js_value_walker_napi.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "addon/convert.h"
#include "masking/classify_key.h"
#include "masking/markers.h"
#include "masking/sanitize_string_value.h"
#include "masking/value_rule.h"
#include "addon/js_path_set_napi.h"
#include "json/line_assembly.h"
#include "serialize/markers.h"

namespace kirvane::serialize {

using addon::NativeError;
using addon::Outcome;
using json::JsonEntry;
using json::JsonObject;
using json::JsonValue;

namespace {

JsonValue text_value(std::string_view text) {
  return JsonValue::make_string(std::string(text));
}

// One array or plain object being walked. Its handle scope holds every
// handle made while walking its members and closes when it is done.
struct Frame {
  bool is_array;
  napi_value object;
  napi_value names;  // property names of a plain object
  std::uint32_t length;
  std::uint32_t limit;
  std::uint32_t next = 0;
  std::uint32_t depth;  // of the container itself
  JsonValue* slot;
  napi_handle_scope scope;
  std::vector<JsonValue> items;
  std::vector<JsonEntry> entries;
};

class JsWalk {
 public:
  JsWalk(napi_env env, const config::ConfigView& view)
      : env_(env), view_(view), path_(env) {}

  ~JsWalk() {
    // A failed walk leaves frames behind; their scopes close innermost first.
    while (!stack_.empty()) {
      napi_close_handle_scope(env_, stack_.back().scope);
      stack_.pop_back();
    }
  }

  Outcome<JsonValue> run(napi_value value, std::uint32_t depth) {
    JsonValue result;
    napi_status status = visit(value, depth, &result);
    while (status == napi_ok && !stack_.empty()) status = step();
    if (status != napi_ok) return NativeError::of(status);
    return result;
  }

 private:
  napi_status visit(napi_value value, std::uint32_t depth, JsonValue* slot) {
    if (depth > view_.config->maxDepth) {
      *slot = text_value(kMaxDepthMarker);
      return napi_ok;
    }
    napi_valuetype type;
    if (napi_status status = napi_typeof(env_, value, &type); status != napi_ok) {
      return status;
    }
    switch (type) {
      case napi_undefined:
      case napi_null:
        *slot = JsonValue();
        return napi_ok;
      case napi_boolean: {
        bool flag = false;
        napi_status status = napi_get_value_bool(env_, value, &flag);
        *slot = JsonValue::make_bool(flag);
        return status;
      }
      case napi_number: {
        double number = 0;
        napi_status status = napi_get_value_double(env_, value, &number);
        *slot = std::isfinite(number) ? JsonValue::make_double(number) : JsonValue();
        return status;
      }
      case napi_string: {
        std::string text;
        napi_status status = addon::read_utf8(env_, value, text);
        *slot = JsonValue::make_string(
            masking::sanitize_string_value(view_, std::move(text)));
        return status;
      }
      case napi_symbol:
      case napi_function:
      case napi_external:
        *slot = text_value(kUnsupportedMarker);
        return napi_ok;
      case napi_object:
        return visit_object(value, depth, slot);
      default:  // bigint and anything newer
        *slot = JsonValue();
        return napi_ok;
    }
  }

  napi_status visit_object(napi_value value, std::uint32_t depth, JsonValue* slot) {
    Outcome<bool> on_path = path_.contains(value);
    if (!on_path.ok()) return napi_generic_failure;
    if (on_path.value()) {
      *slot = text_value(kCircularMarker);
      return napi_ok;
    }
    if (napi_status status = path_.push(value); status != napi_ok) return status;

    napi_handle_scope scope = nullptr;
    if (napi_status status = napi_open_handle_scope(env_, &scope); status != napi_ok) {
      return status;
    }
    Frame frame{false, nullptr, nullptr, 0, 0, 0, depth, slot, scope, {}, {}};
    napi_status status = open_container(value, frame);
    if (status != napi_ok || frame.object == nullptr) {
      // Done already (an Error object) or failed: nothing stays open.
      napi_close_handle_scope(env_, scope);
      if (status == napi_ok) status = path_.pop();
      return status;
    }
    stack_.push_back(std::move(frame));
    return napi_ok;
  }

  // Fills `frame` for an array or a plain object; an Error object is written
  // straight into the slot and leaves frame.object empty.
  napi_status open_container(napi_value value, Frame& frame) {
    // `value` is an object already (typeof said so), so it needs no coercion.
    napi_value object = value;
    bool flag = false;
    napi_status status = napi_is_error(env_, object, &flag);
    if (status != napi_ok) return status;
    if (flag) {
      *frame.slot = error_value(object);
      return napi_ok;
    }
    if ((status = napi_is_array(env_, object, &flag)) != napi_ok) return status;
    frame.is_array = flag;
    if (flag) {
      status = napi_get_array_length(env_, object, &frame.length);
      frame.limit = std::min<std::uint32_t>(frame.length, kMaxArrayElements);
      frame.items.reserve(frame.limit + 1);
    } else {
      status = napi_get_property_names(env_, object, &frame.names);
      if (status == napi_ok) status = napi_get_array_length(env_, frame.names, &frame.length);
      frame.limit = std::min<std::uint32_t>(frame.length, kMaxObjectEntries);
      frame.entries.reserve(frame.limit);
    }
    if (status == napi_ok) frame.object = object;
    return status;
  }

  // An Error shows its name, message and stack, each sanitised; a property
  // that cannot be read or is not a string is left out.
  JsonValue error_value(napi_value error) {
    std::vector<JsonEntry> entries;
    for (const char* name : {"name", "message", "stack"}) {
      napi_value property = nullptr;
      napi_valuetype type;
      std::string text;
      if (napi_get_named_property(env_, error, name, &property) != napi_ok ||
          napi_typeof(env_, property, &type) != napi_ok || type != napi_string ||
          addon::read_utf8(env_, property, text) != napi_ok) {
        continue;
      }
      entries.push_back(JsonEntry{
          name, JsonValue::make_string(
                    masking::sanitize_string_value(view_, std::move(text)))});
    }
    return JsonValue::make_object(JsonObject::from_pairs(std::move(entries)));
  }

  napi_status step() {
    Frame& frame = stack_.back();
    if (frame.next == frame.limit) return finish();
    const std::uint32_t index = frame.next++;
    const std::uint32_t child_depth = frame.depth + 1;
    if (frame.is_array) {
      napi_value item = nullptr;
      napi_status status = napi_get_element(env_, frame.object, index, &item);
      if (status != napi_ok) return status;
      JsonValue* slot = &frame.items.emplace_back();
      return visit(item, child_depth, slot);
    }
    return step_property(frame, index, child_depth);
  }

  napi_status step_property(Frame& frame, std::uint32_t index,
                            std::uint32_t child_depth) {
    napi_value name = nullptr;
    napi_status status = napi_get_element(env_, frame.names, index, &name);
    if (status != napi_ok) return status;
    // Reading the name fails unless it is a string.
    std::string key;
    if ((status = addon::read_utf8(env_, name, key)) != napi_ok) return status;
    // The name value itself is the key, so names holding NUL read fine.
    napi_value value = nullptr;
    if ((status = napi_get_property(env_, frame.object, name, &value)) != napi_ok) {
      return status;
    }

    const masking::KeyVerdict verdict = masking::classify_key(view_, key);
    JsonEntry& entry = frame.entries.emplace_back(JsonEntry{std::move(key), JsonValue()});
    bool is_string = false;
    napi_valuetype type;
    if (verdict.kind == masking::KeyVerdictKind::MaskRule) {
      if ((status = napi_typeof(env_, value, &type)) != napi_ok) return status;
      is_string = type == napi_string;
    }
    switch (masking::value_treatment(verdict, is_string)) {
      case masking::ValueTreatment::Redact:
        entry.value = text_value(masking::kRedacted);
        return napi_ok;
      case masking::ValueTreatment::MaskString: {
        std::string text;
        if ((status = addon::read_utf8(env_, value, text)) != napi_ok) return status;
        entry.value = JsonValue::make_string(
            masking::mask_matched_string(verdict.rule->spec, std::move(text)));
        return napi_ok;
      }
      case masking::ValueTreatment::Walk:
        break;
    }
    return visit(value, child_depth, &entry.value);
  }

  napi_status finish() {
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    napi_status status = napi_close_handle_scope(env_, frame.scope);
    if (status == napi_ok) status = path_.pop();
    if (frame.is_array) {
      if (frame.length > frame.limit) {
        frame.items.push_back(
            JsonValue::make_string(omitted_items_marker(frame.length - frame.limit)));
      }
      *frame.slot = JsonValue::make_array(std::move(frame.items));
      return status;
    }
    JsonObject object = JsonObject::from_pairs(std::move(frame.entries));
    if (frame.length > frame.limit) {
      object.insert(std::string(kTruncatedKey),
                    JsonValue::make_string(omitted_keys_marker(frame.length - frame.limit)));
    }
    *frame.slot = JsonValue::make_object(std::move(object));
    return status;
  }

  napi_env env_;
  const config::ConfigView& view_;
  JsPathSet path_;
  std::vector<Frame> stack_;
};

}  // namespace

Outcome<JsonValue> walk_js_value(napi_env env, napi_value value, std::uint32_t depth,
                                 const config::ConfigView& view) {
  return JsWalk(env, view).run(value, depth);
}

std::string fast_serialize(napi_env env, std::string_view level, std::string_view message,
                           std::string_view service, napi_value metadata,
                           double timestamp) {
  const config::ConfigView view = config::read_active_config();
  JsonValue tree;
  napi_valuetype type;
  const bool absent = napi_typeof(env, metadata, &type) == napi_ok &&
                      (type == napi_undefined || type == napi_null);
  if (!absent) {
    Outcome<JsonValue> walked = walk_js_value(env, metadata, 0, view);
    if (walked.ok()) tree = std::move(walked.value());
  }
  return json::assemble_line(level, message, service, tree, timestamp);
}

}  // namespace kirvane::serialize
