// A JSON text read into flat arrays: one node per value, with views into the
// text for strings and integer literals, every object's entries sorted by
// key (the last of equal keys kept), and every container cut to a fixed
// number of members with a marker for what it left out. Nothing is copied
// but strings that hold escapes, which are decoded into one arena.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_number_read.h"
#include "json/key_order.h"

namespace kirvane::json {

enum class TapeKind : std::uint8_t { null, true_value, false_value, integer, floating, string, array, object };

// Where a text lies: in the input, or in the tape's arena.
struct TapeText {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  bool in_arena = false;  // decoded from escapes, or made by the reader
  // False when the text surely holds neither ESC nor U+009B, the two starts
  // of a terminal escape sequence: a string read straight from the input
  // cannot hold a raw ESC, and the reader saw every U+009B it holds.
  bool may_hold_escapes = true;
};

struct TapeNode {
  TapeKind kind = TapeKind::null;
  // floating: the literal is written back as it stands, from `text`, and
  // `number` is unset (Tape::number_of reads it).
  bool as_written = false;
  // string, integer, floating as written (the literal): its text.
  TapeText text;
  // array, object: the first member in `members` or `entries`, and the count.
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  union {
    // floating: the value.
    double number = 0;
    // object: the id its key sequence has in the reader's key-order memo
    // (see KeyOrderMemo), 0 when it has none there.
    std::uint64_t key_order;
  };
};

struct TapeEntry {
  TapeText key;
  std::uint32_t value;  // node index
};

struct TapeLimits {
  std::uint32_t max_entries = 500;   // per object, the first in key order
  std::uint32_t max_members = 1000;  // per array
  // For the outermost object alone, which a caller may want whole to pick
  // entries out of it before cutting the rest itself.
  std::uint32_t max_root_entries = 500;
};

class Tape {
 public:
  // Reads `text` whole; false when it is not one JSON value (as the tree
  // reader judges it). The text must outlive the tape's use of it.
  bool read(std::string_view text, const TapeLimits& limits = {});

  const TapeNode& root() const noexcept { return nodes_[0]; }
  const TapeNode& node(std::uint32_t index) const noexcept { return nodes_[index]; }
  const std::uint32_t* members(const TapeNode& array) const noexcept { return members_.data() + array.first; }
  const TapeEntry* entries(const TapeNode& object) const noexcept { return entries_.data() + object.first; }

  std::string_view text_of(const TapeText& text) const noexcept {
    const char* base = text.in_arena ? arena_.data() : input_.data();
    return std::string_view(base + text.offset, text.length);
  }

  // The value of a floating node.
  double number_of(const TapeNode& node) const noexcept {
    return node.as_written ? read_double_literal(text_of(node.text)) : node.number;
  }

  // Adds a string node that no container holds, for a caller's own
  // marker; its index stays valid until the next read.
  std::uint32_t add_string_node(std::string_view text);

  // Drops what a very large text left behind, so one such call does not keep
  // its memory for the thread's lifetime.
  void shrink_if_larger_than(std::size_t bytes);

 private:
  friend class TapeReader;
  std::string_view input_;
  std::string arena_;
  std::vector<TapeNode> nodes_;
  std::vector<std::uint32_t> members_;
  std::vector<TapeEntry> entries_;
  // Members of the containers still open while reading, innermost last.
  std::vector<std::uint32_t> open_members_;
  std::vector<TapeEntry> open_entries_;
  std::vector<std::uint32_t> sort_order_;
  KeyOrderMemo key_order_memo_;
};

}  // namespace kirvane::json
