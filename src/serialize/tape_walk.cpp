#include "serialize/tape_walk.h"

#include "masking/value_rule.h"
#include "serialize/markers.h"

namespace kirvane::serialize {

namespace {

using json::TapeEntry;
using json::TapeKind;
using json::TapeNode;

class TapeWalk {
 public:
  TapeWalk(const json::Tape& tape, ValueWriter& writer, std::vector<TapeFrame>& frames)
      : tape_(tape), writer_(writer), out_(writer.out()), frames_(frames) {
    frames_.clear();
  }

  // Writes the value of an entry of an object at `depth` under its verdict.
  void write_entry_value(std::string_view key, std::uint32_t value, std::uint32_t depth) {
    const TapeNode& node = tape_.node(value);
    const masking::KeyVerdict verdict = writer_.verdict(key);
    switch (masking::value_treatment(verdict, node.kind == TapeKind::string)) {
      case masking::ValueTreatment::Redact: writer_.write_marker(masking::kRedacted); return;
      case masking::ValueTreatment::MaskString:
        writer_.write_masked_string(verdict.rule->spec, tape_.text_of(node.text));
        return;
      case masking::ValueTreatment::Walk: visit(value, depth + 1); return;
    }
  }

  // Writes a value, or opens its container for run() to go through.
  void visit(std::uint32_t index, std::uint32_t depth) {
    if (writer_.beyond_depth(depth)) return writer_.write_marker(kMaxDepthMarker);
    const TapeNode& node = tape_.node(index);
    switch (node.kind) {
      case TapeKind::null: out_.append("null"); return;
      case TapeKind::true_value: out_.append("true"); return;
      case TapeKind::false_value: out_.append("false"); return;
      case TapeKind::integer: out_.append(tape_.text_of(node.text)); return;
      case TapeKind::floating: json::write_json_double(node.number, out_); return;
      case TapeKind::string:
        writer_.write_clean_string(tape_.text_of(node.text), !node.text.in_arena, node.text.may_hold_escapes);
        return;
      case TapeKind::array:
        out_.push_back('[');
        frames_.push_back(TapeFrame{&node, 0, depth});
        return;
      case TapeKind::object:
        out_.push_back('{');
        frames_.push_back(TapeFrame{&node, 0, depth});
        return;
    }
  }

  // Goes through the open containers until none is left.
  void run() {
    while (!frames_.empty()) {
      TapeFrame& frame = frames_.back();
      const TapeNode& node = *frame.node;
      if (frame.next == node.count) {
        out_.push_back(node.kind == TapeKind::array ? ']' : '}');
        frames_.pop_back();
        continue;
      }
      const std::uint32_t i = frame.next++;
      const std::uint32_t depth = frame.depth;
      if (i != 0) out_.push_back(',');
      if (node.kind == TapeKind::array) {
        visit(tape_.members(node)[i], depth + 1);
        continue;
      }
      const TapeEntry& entry = tape_.entries(node)[i];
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
  std::string& out_;
  std::vector<TapeFrame>& frames_;
};

}  // namespace

void write_tape_line(const json::Tape* metadata, const json::LineFields& fields, ValueWriter& writer,
                     std::vector<TapeFrame>& frames) {
  json::LineWriter line(fields, writer.out());
  if (metadata != nullptr) {
    TapeWalk walk(*metadata, writer, frames);
    const TapeNode& root = metadata->root();
    if (root.kind == TapeKind::object) {
      // The entries join the line; those named like a core field are dropped.
      const TapeEntry* entries = metadata->entries(root);
      for (std::uint32_t i = 0; i < root.count; ++i) {
        const std::string_view key = metadata->text_of(entries[i].key);
        if (json::is_core_key(key)) continue;
        if (entries[i].key.in_arena) {
          line.start_entry(key);
        } else {
          line.start_entry_quoted(key, TapeWalk::quoted(key));
        }
        walk.write_entry_value(key, entries[i].value, 0);
        walk.run();
      }
    } else if (root.kind != TapeKind::null) {
      line.start_entry("metadata");
      walk.visit(0, 0);
      walk.run();
    }
  }
  line.finish();
}

}  // namespace kirvane::serialize

namespace kirvane::serialize {

void write_tape_value(const json::Tape& metadata, ValueWriter& writer, std::vector<TapeFrame>& frames) {
  TapeWalk walk(metadata, writer, frames);
  walk.visit(0, 0);
  walk.run();
}

}  // namespace kirvane::serialize
