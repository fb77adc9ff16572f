#include "json/json_reader.h"

#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "json/json_number_read.h"
#include "json/json_string_token.h"

namespace kirvane::json {

namespace {

// One array or object still open: where its elements start on the shared
// element stacks of the reader.
struct OpenContainer {
  bool is_object;
  std::size_t first;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  std::optional<JsonValue> read_document();

 private:
  void skip_whitespace() noexcept {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool at(char c) const noexcept { return p_ != end_ && *p_ == c; }
  bool consume(char c) noexcept {
    if (!at(c)) return false;
    ++p_;
    return true;
  }
  bool consume_word(std::string_view word) noexcept {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  JsonValue& next_slot();
  bool open(bool is_object);
  JsonValue close_top();
  bool read_key_and_colon();
  bool read_scalar(JsonValue& out);
  bool read_string(std::string& out) { return read_json_string(p_, end_, out); }

  const char* p_;
  const char* end_;
  JsonValue root_;
  std::vector<OpenContainer> open_;
  // Elements of all open arrays and entries of all open objects, innermost
  // last. A closing container moves its own tail out in one piece, so each
  // container is allocated once, at its final size.
  std::vector<JsonValue> items_;
  std::vector<JsonEntry> entries_;
};

std::optional<JsonValue> Reader::read_document() {
  skip_whitespace();
  for (;;) {
    // Read one value into its slot: open containers until one is empty or a
    // scalar is met.
    for (;;) {
      if (consume('[')) {
        if (!open(false)) return std::nullopt;
        skip_whitespace();
        if (!consume(']')) continue;
      } else if (consume('{')) {
        if (!open(true)) return std::nullopt;
        skip_whitespace();
        if (!consume('}')) {
          if (!read_key_and_colon()) return std::nullopt;
          continue;
        }
      } else {
        if (!read_scalar(next_slot())) return std::nullopt;
        break;
      }
      // An empty container closed at once.
      JsonValue empty = close_top();
      next_slot() = std::move(empty);
      break;
    }
    skip_whitespace();
    // Go on after the value: the next element, or close the containers that end here.
    for (;;) {
      if (open_.empty()) return p_ == end_ ? std::optional<JsonValue>(std::move(root_)) : std::nullopt;
      const bool is_object = open_.back().is_object;
      if (consume(',')) {
        skip_whitespace();
        if (is_object && !read_key_and_colon()) return std::nullopt;
        break;
      }
      if (!consume(is_object ? '}' : ']')) return std::nullopt;
      JsonValue done = close_top();
      next_slot() = std::move(done);
      skip_whitespace();
    }
  }
}

// Where the value about to be read goes: the root, a new array element, or
// the value of the object entry whose key was just read.
JsonValue& Reader::next_slot() {
  if (open_.empty()) return root_;
  if (open_.back().is_object) return entries_.back().value;
  return items_.emplace_back();
}

bool Reader::open(bool is_object) {
  if (open_.size() == static_cast<std::size_t>(kMaxNesting)) return false;
  open_.push_back({is_object, is_object ? entries_.size() : items_.size()});
  return true;
}

JsonValue Reader::close_top() {
  const OpenContainer top = open_.back();
  open_.pop_back();
  const auto first = static_cast<std::ptrdiff_t>(top.first);
  if (top.is_object) {
    JsonObject object = JsonObject::from_moved_pairs(std::span(entries_).subspan(top.first));
    entries_.erase(entries_.begin() + first, entries_.end());
    return JsonValue::make_object(std::move(object));
  }
  std::vector<JsonValue> items(std::make_move_iterator(items_.begin() + first),
                               std::make_move_iterator(items_.end()));
  items_.erase(items_.begin() + first, items_.end());
  return JsonValue::make_array(std::move(items));
}

// Reads a key into a new entry of the innermost object, then the colon.
bool Reader::read_key_and_colon() {
  if (!at('"')) return false;
  JsonEntry& entry = entries_.emplace_back();
  if (!read_string(entry.key)) return false;
  skip_whitespace();
  if (!consume(':')) return false;
  skip_whitespace();
  return true;
}

bool Reader::read_scalar(JsonValue& out) {
  if (p_ == end_) return false;
  switch (*p_) {
    case '"':
      out = JsonValue::make_string(std::string());
      return read_string(out.as_string());
    case 't':
      out = JsonValue::make_bool(true);
      return consume_word("true");
    case 'f':
      out = JsonValue::make_bool(false);
      return consume_word("false");
    case 'n': return consume_word("null");
    default: return read_json_number(p_, end_, out);
  }
}

}  // namespace

std::optional<JsonValue> parse_json(std::string_view text) {
  Reader reader(text);
  return reader.read_document();
}

}  // namespace kirvane::json
