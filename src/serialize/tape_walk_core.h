// The masking walk over a tape, shared by the lines that are written from
// a tape: each value under its key's verdict, containers gone through with
// an explicit stack so that no input chooses the depth of recursion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_writer.h"
#include "json/tape.h"
#include "masking/value_rule.h"
#include "serialize/markers.h"
#include "serialize/tape_walk.h"
#include "serialize/value_writer.h"

namespace kirvane::serialize {

// Writes values of one tape under the verdicts of `writer`: visit() writes
// a scalar or opens a container, run() goes through what is open.
class TapeWalk {
 public:
  TapeWalk(const json::Tape& tape, ValueWriter& writer, std::vector<TapeFrame>& frames)
      : tape_(tape), writer_(writer), out_(writer.out()), frames_(frames) {
    frames_.clear();
  }

  // Writes the value of an entry of an object at `depth` under its verdict.
  void write_entry_value(std::string_view key, std::uint32_t value, std::uint32_t depth) {
    const json::TapeNode& node = tape_.node(value);
    const masking::KeyVerdict verdict = writer_.verdict(key);
    switch (masking::value_treatment(verdict, node.kind == json::TapeKind::string)) {
      case masking::ValueTreatment::Redact: writer_.write_redacted(); return;
      case masking::ValueTreatment::MaskString:
        writer_.write_masked_string(verdict.rule->spec, tape_.text_of(node.text));
        return;
      case masking::ValueTreatment::Walk: visit(value, depth + 1); return;
    }
  }

  // Writes a value, or opens its container for run() to go through.
  void visit(std::uint32_t index, std::uint32_t depth) {
    if (writer_.beyond_depth(depth)) return writer_.write_marker(kMaxDepthMarker);
    const json::TapeNode& node = tape_.node(index);
    switch (node.kind) {
      case json::TapeKind::null: out_.append("null"); return;
      case json::TapeKind::true_value: out_.append("true"); return;
      case json::TapeKind::false_value: out_.append("false"); return;
      case json::TapeKind::integer: out_.append(tape_.text_of(node.text)); return;
      case json::TapeKind::floating:
        if (node.as_written) {
          out_.append(tape_.text_of(node.text));
        } else {
          json::write_json_double(node.number, out_);
        }
        return;
      case json::TapeKind::string:
        writer_.write_clean_string(tape_.text_of(node.text), !node.text.in_arena, node.text.may_hold_escapes);
        return;
      case json::TapeKind::array:
        out_.push_back('[');
        frames_.push_back(TapeFrame{&node, 0, depth});
        return;
      case json::TapeKind::object:
        out_.push_back('{');
        frames_.push_back(TapeFrame{&node, 0, depth});
        return;
    }
  }

  // Goes through the open containers until none is left.
  void run() {
    while (!frames_.empty()) {
      TapeFrame& frame = frames_.back();
      const json::TapeNode& node = *frame.node;
      if (frame.next == node.count) {
        out_.push_back(node.kind == json::TapeKind::array ? ']' : '}');
        frames_.pop_back();
        continue;
      }
      const std::uint32_t i = frame.next++;
      const std::uint32_t depth = frame.depth;
      if (i != 0) out_.push_back(',');
      if (node.kind == json::TapeKind::array) {
        visit(tape_.members(node)[i], depth + 1);
        continue;
      }
      const json::TapeEntry& entry = tape_.entries(node)[i];
      const std::string_view key = tape_.text_of(entry.key);
      if (entry.key.in_arena) {
        json::write_json_string(key, out_);
      } else {
        out_.append(quoted(key));
      }
      out_.push_back(':');
      write_entry_value(key, entry.value, depth);
    }
  }

  // A key read straight from the text with its quotes, which needs no escaping.
  static std::string_view quoted(std::string_view key) noexcept {
    return std::string_view(key.data() - 1, key.size() + 2);
  }

  const json::Tape& tape() const noexcept { return tape_; }

 private:
  const json::Tape& tape_;
  ValueWriter& writer_;
  json::OutBuffer& out_;
  std::vector<TapeFrame>& frames_;
};

}  // namespace kirvane::serialize
