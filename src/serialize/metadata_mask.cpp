#include "serialize/metadata_mask.h"

#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "masking/classify_key.h"
#include "masking/markers.h"
#include "masking/sanitize_string_value.h"
#include "masking/value_rule.h"
#include "serialize/markers.h"

namespace kirvane::serialize {

using json::JsonEntry;
using json::JsonObject;
using json::JsonValue;
using json::Kind;

namespace {

// Whether the walk may take strings and keys out of the source tree.
template <bool kMove>
using Source = std::conditional_t<kMove, JsonValue, const JsonValue>;

template <bool kMove>
std::string take_text(std::conditional_t<kMove, std::string, const std::string>& text) {
  if constexpr (kMove) {
    return std::move(text);
  } else {
    return text;
  }
}


// One container being walked: its source, where its result goes, and the
// results of the children done so far.
template <bool kMove>
struct Frame {
  Source<kMove>* source;
  std::uint32_t depth;  // of the container itself
  JsonValue* slot;      // receives the finished container
  std::size_t next = 0;
  std::vector<JsonValue> items;
  std::vector<JsonEntry> entries;
};

template <bool kMove>
class MaskWalk {
 public:
  explicit MaskWalk(const config::ConfigView& view) : view_(view) {}

  JsonValue run(Source<kMove>& root, std::uint32_t depth) {
    JsonValue result;
    visit(root, depth, &result);
    while (!stack_.empty()) step();
    return result;
  }

 private:
  // Writes the walked form of `value` into `slot`, or starts a frame that
  // will fill it when the container is done.
  void visit(Source<kMove>& value, std::uint32_t depth, JsonValue* slot) {
    if (depth > view_.config->maxDepth) {
      *slot = JsonValue::make_string(std::string(kMaxDepthMarker));
      return;
    }
    switch (value.kind()) {
      case Kind::string:
        *slot = JsonValue::make_string(masking::sanitize_string_value(
            view_, take_text<kMove>(value.as_string())));
        return;
      case Kind::array: {
        Frame<kMove>& frame = stack_.emplace_back(Frame<kMove>{&value, depth, slot, 0, {}, {}});
        frame.items.reserve(value.as_array().size());
        return;
      }
      case Kind::object: {
        Frame<kMove>& frame = stack_.emplace_back(Frame<kMove>{&value, depth, slot, 0, {}, {}});
        frame.entries.reserve(value.as_object().size());
        return;
      }
      default:
        if constexpr (kMove) {
          *slot = std::move(value);
        } else {
          *slot = value;
        }
        return;
    }
  }

  void step() {
    Frame<kMove>& frame = stack_.back();
    if (frame.source->kind() == Kind::array) {
      auto& items = frame.source->as_array();
      if (frame.next == items.size()) return finish();
      Source<kMove>& item = items[frame.next++];
      JsonValue* slot = &frame.items.emplace_back();
      visit(item, frame.depth + 1, slot);
      return;
    }
    const JsonObject& object = frame.source->as_object();
    if (frame.next == object.size()) return finish();
    // Keys are only moved out of a tree that is dropped afterwards, so its
    // order no longer matters.
    auto& entry = const_cast<std::conditional_t<kMove, JsonEntry, const JsonEntry>&>(
        object.begin()[frame.next++]);
    const masking::KeyVerdict verdict = masking::classify_key(view_, entry.key);
    const std::uint32_t depth = frame.depth;
    JsonEntry& out = frame.entries.emplace_back(
        JsonEntry{take_text<kMove>(entry.key), JsonValue()});
    switch (masking::value_treatment(verdict, entry.value.kind() == Kind::string)) {
      case masking::ValueTreatment::Redact:
        out.value = JsonValue::make_string(std::string(masking::kRedacted));
        return;
      case masking::ValueTreatment::MaskString:
        out.value = JsonValue::make_string(masking::mask_matched_string(
            verdict.rule->spec, take_text<kMove>(entry.value.as_string())));
        return;
      case masking::ValueTreatment::Walk:
        visit(entry.value, depth + 1, &out.value);
        return;
    }
  }

  void finish() {
    Frame<kMove> frame = std::move(stack_.back());
    stack_.pop_back();
    if (frame.source->kind() == Kind::array) {
      *frame.slot = JsonValue::make_array(std::move(frame.items));
    } else {
      // The source keys were unique and sorted, and stay so.
      *frame.slot =
          JsonValue::make_object(JsonObject::from_pairs(std::move(frame.entries)));
    }
  }

  const config::ConfigView& view_;
  std::vector<Frame<kMove>> stack_;
};

}  // namespace

JsonValue mask_json_value(const JsonValue& value, const config::ConfigView& view,
                          std::uint32_t depth) {
  return MaskWalk<false>(view).run(value, depth);
}

JsonValue mask_json_value(JsonValue&& value, const config::ConfigView& view,
                          std::uint32_t depth) {
  return MaskWalk<true>(view).run(value, depth);
}

}  // namespace kirvane::serialize
