#include "addon/live_walk_napi.h"

#include <algorithm>
#include <cmath>

#include "addon/js_path_set_napi.h"
#include "masking/markers.h"
#include "masking/value_rule.h"
#include "serialize/markers.h"
#include "serialize/value_writer.h"

namespace kirvane::addon {

namespace {

using serialize::kCircularMarker;
using serialize::kMaxDepthMarker;
using serialize::kUnsupportedMarker;

class LiveWalk {
 public:
  LiveWalk(napi_env env, serialize::ValueWriter& writer, LiveScratch& scratch)
      : env_(env),
        writer_(writer),
        layout_(scratch.layout),
        frames_(scratch.frames),
        key_(scratch.key),
        value_(scratch.value),
        path_(env, scratch.path) {
    frames_.clear();
  }

  ~LiveWalk() {
    // A failed walk leaves frames behind; their scopes close innermost first.
    while (!frames_.empty()) {
      napi_close_handle_scope(env_, frames_.back().scope);
      frames_.pop_back();
    }
  }

  // Walks the root value, already begun in the layout.
  napi_status run(napi_value value) {
    napi_status status = visit(value, 0);
    while (status == napi_ok && !frames_.empty()) status = step();
    return status;
  }

 private:
  void scalar_marker(std::string_view marker) {
    const std::size_t mark = layout_.mark();
    writer_.write_marker(marker);
    layout_.end_scalar(mark);
  }
  void scalar_text(std::string_view json) {
    const std::size_t mark = layout_.mark();
    layout_.text().append(json);
    layout_.end_scalar(mark);
  }

  // Writes the value of the member just begun, or opens its container.
  napi_status visit(napi_value value, std::uint32_t depth) {
    if (writer_.beyond_depth(depth)) {
      scalar_marker(kMaxDepthMarker);
      return napi_ok;
    }
    // Most values are strings: reading one as a string first settles its
    // type in the same host call.
    napi_status status = value_.read(env_, value);
    if (status == napi_ok) {
      const std::size_t mark = layout_.mark();
      writer_.write_clean_string(value_.text(), false);
      layout_.end_scalar(mark);
      return napi_ok;
    }
    if (status != napi_string_expected) return status;
    napi_valuetype type;
    if ((status = napi_typeof(env_, value, &type)) != napi_ok) return status;
    switch (type) {
      case napi_boolean: {
        bool flag = false;
        status = napi_get_value_bool(env_, value, &flag);
        scalar_text(flag ? "true" : "false");
        return status;
      }
      case napi_number: {
        double number = 0;
        status = napi_get_value_double(env_, value, &number);
        const std::size_t mark = layout_.mark();
        // Numbers keep their double form: 5 is written 5.0.
        if (std::isfinite(number)) {
          json::write_json_double(number, layout_.text());
        } else {
          layout_.text().append("null");
        }
        layout_.end_scalar(mark);
        return status;
      }
      case napi_symbol:
      case napi_function:
      case napi_external: scalar_marker(kUnsupportedMarker); return napi_ok;
      case napi_object: return visit_object(value, depth);
      default:  // undefined, null, bigint and anything newer
        scalar_text("null");
        return napi_ok;
    }
  }

  napi_status visit_object(napi_value object, std::uint32_t depth) {
    Outcome<bool> on_path = path_.contains(object);
    if (!on_path.ok()) return napi_generic_failure;
    if (on_path.value()) {
      scalar_marker(kCircularMarker);
      return napi_ok;
    }
    napi_status status = path_.push(object);
    if (status != napi_ok) return status;
    napi_handle_scope scope = nullptr;
    if ((status = napi_open_handle_scope(env_, &scope)) != napi_ok) return status;
    bool flag = false;
    if ((status = napi_is_error(env_, object, &flag)) != napi_ok) {
      napi_close_handle_scope(env_, scope);
      return status;
    }
    if (flag) {
      write_error(object);
      status = napi_close_handle_scope(env_, scope);
      return status == napi_ok ? path_.pop() : status;
    }
    LiveFrame frame{false, object, nullptr, 0, 0, 0, depth, scope};
    status = napi_is_array(env_, object, &flag);
    if (status == napi_ok && flag) {
      frame.is_array = true;
      status = napi_get_array_length(env_, object, &frame.length);
      frame.limit = std::min<std::uint32_t>(frame.length, serialize::kMaxArrayElements);
    } else if (status == napi_ok) {
      status = napi_get_property_names(env_, object, &frame.names);
      if (status == napi_ok) status = napi_get_array_length(env_, frame.names, &frame.length);
      frame.limit = std::min<std::uint32_t>(frame.length, serialize::kMaxObjectEntries);
    }
    if (status != napi_ok) {
      napi_close_handle_scope(env_, scope);
      return status;
    }
    layout_.open(!frame.is_array);
    frames_.push_back(frame);
    return napi_ok;
  }

  // An Error shows its name, message and stack, each cleaned; a property
  // that cannot be read or is not a string is left out.
  void write_error(napi_value error) {
    layout_.open(true);
    for (const char* name : {"name", "message", "stack"}) {
      napi_value property = nullptr;
      if (napi_get_named_property(env_, error, name, &property) != napi_ok) continue;
      if (value_.read(env_, property) != napi_ok) continue;
      layout_.begin_entry(name);
      const std::size_t mark = layout_.mark();
      writer_.write_clean_string(value_.text(), false);
      layout_.end_scalar(mark);
    }
    layout_.close();
  }

  napi_status step() {
    LiveFrame& frame = frames_.back();
    if (frame.next == frame.limit) return finish();
    const std::uint32_t index = frame.next++;
    const std::uint32_t child_depth = frame.depth + 1;
    if (frame.is_array) {
      napi_value item = nullptr;
      napi_status status = napi_get_element(env_, frame.object, index, &item);
      if (status != napi_ok) return status;
      layout_.begin_element();
      return visit(item, child_depth);
    }
    return step_property(frame.object, frame.names, index, child_depth);
  }

  napi_status step_property(napi_value object, napi_value names, std::uint32_t index, std::uint32_t child_depth) {
    napi_value name = nullptr;
    napi_status status = napi_get_element(env_, names, index, &name);
    if (status != napi_ok) return status;
    // Reading the name fails unless it is a string.
    if ((status = key_.read(env_, name)) != napi_ok) return status;
    // The name value itself is the key, so names holding NUL read fine. The
    // value is read before the verdict: getters run for every key read.
    napi_value value = nullptr;
    if ((status = napi_get_property(env_, object, name, &value)) != napi_ok) return status;

    const std::string_view key = key_.text();
    const masking::KeyVerdict verdict = writer_.verdict(key);
    layout_.begin_entry(key);
    bool is_string = false;
    if (verdict.kind == masking::KeyVerdictKind::MaskRule) {
      status = value_.read(env_, value);
      if (status != napi_ok && status != napi_string_expected) return status;
      is_string = status == napi_ok;
    }
    switch (masking::value_treatment(verdict, is_string)) {
      case masking::ValueTreatment::Redact: scalar_marker(masking::kRedacted); return napi_ok;
      case masking::ValueTreatment::MaskString: {
        const std::size_t mark = layout_.mark();
        writer_.write_masked_string(verdict.rule->spec, value_.text());
        layout_.end_scalar(mark);
        return napi_ok;
      }
      case masking::ValueTreatment::Walk: break;
    }
    return visit(value, child_depth);
  }

  // Ends the innermost container; the size markers come after its walk and
  // are neither walked nor cleaned.
  napi_status finish() {
    const LiveFrame frame = frames_.back();
    frames_.pop_back();
    if (frame.length > frame.limit) {
      if (frame.is_array) {
        layout_.begin_element();
        scalar_marker(serialize::omitted_items_marker(frame.length - frame.limit));
      } else {
        layout_.begin_entry(serialize::kTruncatedKey);
        scalar_marker(serialize::omitted_keys_marker(frame.length - frame.limit));
      }
    }
    layout_.close();
    napi_status status = napi_close_handle_scope(env_, frame.scope);
    if (status == napi_ok) status = path_.pop();
    return status;
  }

  napi_env env_;
  serialize::ValueWriter& writer_;
  serialize::SortedLayout& layout_;
  std::vector<LiveFrame>& frames_;
  TextBuffer& key_;
  TextBuffer& value_;
  JsPathSet path_;
};

}  // namespace

void write_line_from_value(napi_env env, const config::ConfigView& view, const json::LineFields& fields,
                           napi_value metadata, serialize::CallScratch& core, LiveScratch& live,
                           std::string& out) {
  serialize::SortedLayout& layout = live.layout;
  layout.clear();
  napi_valuetype type;
  const bool absent =
      napi_typeof(env, metadata, &type) == napi_ok && (type == napi_undefined || type == napi_null);
  if (!absent) {
    serialize::ValueWriter writer(view, core.walk, layout.text());
    bool walked = false;
    {
      LiveWalk walk(env, writer, live);
      walked = walk.run(metadata) == napi_ok;
    }
    if (!walked) layout.clear();
  }
  out.clear();
  layout.write_line(fields, out);
}

}  // namespace kirvane::addon
