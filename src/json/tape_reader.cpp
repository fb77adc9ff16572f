#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "json/json_number_read.h"
#include "json/json_reader.h"
#include "json/json_scan.h"
#include "json/json_string_token.h"
#include "unicode/utf8.h"
#include "json/json_value.h"
#include "json/key_order.h"
#include "json/limit_markers.h"
#include "json/tape.h"

namespace kirvane::json {

namespace {

bool is_json_space(char c) noexcept { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

class TapeReader {
 public:
  TapeReader(Tape& tape, std::string_view text, const TapeLimits& limits)
      : tape_(tape), begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), limits_(limits) {}

  bool read();

 private:
  struct Open {
    std::uint32_t node;
    bool is_object;
    std::uint32_t first_pending;
  };

  // Compact text, the common case, has no space at all: one test settles it.
  void skip_space() noexcept {
    if (p_ != end_ && static_cast<unsigned char>(*p_) > ' ') return;
    while (p_ != end_ && is_json_space(*p_)) ++p_;
  }
  std::uint32_t offset_of(const char* p) const noexcept { return static_cast<std::uint32_t>(p - begin_); }

  std::uint32_t add_node(TapeKind kind) {
    const auto index = static_cast<std::uint32_t>(tape_.nodes_.size());
    tape_.nodes_.emplace_back().kind = kind;
    if (depth_ != 0) {
      const Open& top = open_[depth_ - 1];
      if (top.is_object) {
        tape_.open_entries_.back().value = index;
      } else {
        tape_.open_members_.push_back(index);
      }
    }
    return index;
  }
  bool open(TapeKind kind) {
    if (depth_ == static_cast<std::size_t>(kMaxNesting)) return false;
    const std::uint32_t node = add_node(kind);
    const bool is_object = kind == TapeKind::object;
    const auto pending = is_object ? tape_.open_entries_.size() : tape_.open_members_.size();
    open_[depth_++] = Open{node, is_object, static_cast<std::uint32_t>(pending)};
    return true;
  }
  // The string token at p_, as a view into the input or, when it holds
  // escapes, its decoded text in the arena. Kept inline for the common
  // string of plain bytes, settled at once; the others take the full reading.
  bool read_text(TapeText& out) {
    const char* start = p_ + 1;
    if (const char* quote = find_plain_string_end(start, end_)) {
      out = TapeText{offset_of(start), static_cast<std::uint32_t>(quote - start), false, false};
      p_ = quote + 1;
      return true;
    }
    return read_other_text(out);
  }
  bool read_other_text(TapeText& out);
  // The two steps of every member, kept in the reading loop: a call for
  // each would cost a good part of what they do.
  [[gnu::always_inline]] bool read_key_and_colon();
  [[gnu::always_inline]] bool read_scalar();
  void close_top();
  void close_array(const Open& top);
  void close_object(const Open& top);
  TapeText arena_text(std::string_view text);
  std::uint32_t marker_node(std::string_view text);

  Tape& tape_;
  const char* begin_;
  const char* p_;
  const char* end_;
  TapeLimits limits_;
  // Only the first depth_ are ever read, so the array is left unset: zeroing
  // it would cost more than reading a short text.
  std::array<Open, kMaxNesting> open_;
  std::size_t depth_ = 0;
};

inline bool TapeReader::read_key_and_colon() {
  if (p_ == end_ || *p_ != '"') return false;
  TapeEntry& entry = tape_.open_entries_.emplace_back();
  if (!read_text(entry.key)) return false;
  skip_space();
  if (p_ == end_ || *p_ != ':') return false;
  ++p_;
  skip_space();
  return true;
}

inline bool TapeReader::read_scalar() {
  auto word = [this](std::string_view w, TapeKind kind) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0) return false;
    p_ += w.size();
    add_node(kind);
    return true;
  };
  switch (*p_) {
    case '"': {
      TapeText text;
      if (!read_text(text)) return false;
      tape_.nodes_[add_node(TapeKind::string)].text = text;
      return true;
    }
    case 't': return word("true", TapeKind::true_value);
    case 'f': return word("false", TapeKind::false_value);
    case 'n': return word("null", TapeKind::null);
    default: break;
  }
  const char* start = p_;
  NumberLiteral literal;
  if (!read_number_literal(p_, end_, literal, false)) return false;
  if (literal.form == NumberForm::floating) {
    TapeNode& node = tape_.nodes_[add_node(TapeKind::floating)];
    if (literal.as_written) {
      node.as_written = true;
      node.text = TapeText{offset_of(start), static_cast<std::uint32_t>(p_ - start), false};
    } else {
      node.number = literal.f64;
    }
  } else {
    // An integer that fits is written back exactly as it was written.
    tape_.nodes_[add_node(TapeKind::integer)].text =
        TapeText{offset_of(start), static_cast<std::uint32_t>(p_ - start), false};
  }
  return true;
}

bool TapeReader::read() {
  skip_space();
  for (;;) {
    // One value: open containers until one is empty or a scalar is met.
    for (;;) {
      if (p_ == end_) return false;
      if (*p_ == '{') {
        ++p_;
        if (!open(TapeKind::object)) return false;
        skip_space();
        if (p_ != end_ && *p_ == '}') {
          ++p_;
          close_top();
          break;
        }
        if (!read_key_and_colon()) return false;
        continue;
      }
      if (*p_ == '[') {
        ++p_;
        if (!open(TapeKind::array)) return false;
        skip_space();
        if (p_ != end_ && *p_ == ']') {
          ++p_;
          close_top();
          break;
        }
        continue;
      }
      if (!read_scalar()) return false;
      break;
    }
    // After a value: the next member, or the containers that end here.
    for (;;) {
      skip_space();
      if (depth_ == 0) return p_ == end_;
      if (p_ == end_) return false;
      const bool is_object = open_[depth_ - 1].is_object;
      if (*p_ == ',') {
        ++p_;
        skip_space();
        if (is_object && !read_key_and_colon()) return false;
        break;
      }
      if (*p_ != (is_object ? '}' : ']')) return false;
      ++p_;
      close_top();
    }
  }
}

// A string with an escape, a byte from 0x80 on, or one that ends too near
// the end of the text for a whole 16-byte load: a view into the input when
// it holds no escape, else its decoded text in the arena.
bool TapeReader::read_other_text(TapeText& out) {
  const char* start = p_ + 1;
  const char* p = start;
  bool saw_csi = false;
  for (;;) {
    p = find_string_special(p, end_);
    if (p == end_) return false;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') {
      out = TapeText{offset_of(start), static_cast<std::uint32_t>(p - start), false, saw_csi};
      p_ = p + 1;
      return true;
    }
    if (c >= 0x80) {
      const std::size_t length = unicode::utf8::multibyte_sequence_length(reinterpret_cast<const unsigned char*>(p),
                                                       reinterpret_cast<const unsigned char*>(end_));
      if (length == 0) return false;
      saw_csi |= length == 2 && c == 0xC2 && static_cast<unsigned char>(p[1]) == 0x9B;
      p += length;
      continue;
    }
    if (c != '\\') return false;  // a raw control character
    break;
  }
  const std::size_t offset = tape_.arena_.size();
  if (!read_json_string(p_, end_, tape_.arena_)) return false;
  out = TapeText{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(tape_.arena_.size() - offset), true};
  return true;
}

TapeText TapeReader::arena_text(std::string_view text) {
  const std::size_t offset = tape_.arena_.size();
  tape_.arena_.append(text);
  return TapeText{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size()), true};
}

// A string node that no container holds yet.
std::uint32_t TapeReader::marker_node(std::string_view text) { return tape_.add_string_node(text); }

void TapeReader::close_top() {
  const Open top = open_[--depth_];
  if (top.is_object) {
    close_object(top);
  } else {
    close_array(top);
  }
}

void TapeReader::close_array(const Open& top) {
  std::vector<std::uint32_t>& pending = tape_.open_members_;
  const std::size_t count = pending.size() - top.first_pending;
  const std::size_t kept = std::min<std::size_t>(count, limits_.max_members);
  const auto first = static_cast<std::uint32_t>(tape_.members_.size());
  tape_.members_.insert(tape_.members_.end(), pending.begin() + top.first_pending,
                        pending.begin() + top.first_pending + static_cast<std::ptrdiff_t>(kept));
  pending.resize(top.first_pending);
  if (count > kept) {
    tape_.members_.push_back(marker_node(omitted_items_marker(count - kept)));
  }
  TapeNode& node = tape_.nodes_[top.node];
  node.first = first;
  node.count = static_cast<std::uint32_t>(tape_.members_.size() - first);
}

void TapeReader::close_object(const Open& top) {
  std::vector<TapeEntry>& pending = tape_.open_entries_;
  const std::size_t count = pending.size() - top.first_pending;
  TapeEntry* entries = pending.data() + top.first_pending;
  auto key_of = [this](const TapeEntry& e) { return tape_.text_of(e.key); };

  const auto first = static_cast<std::uint32_t>(tape_.entries_.size());
  bool sorted = true;
  for (std::size_t i = 1; i < count && sorted; ++i) sorted = key_less(key_of(entries[i - 1]), key_of(entries[i]));
  std::uint64_t key_order = 0;
  if (sorted) {
    // Already in strict key order, the common case: no equal keys either.
    tape_.entries_.insert(tape_.entries_.end(), entries, entries + count);
  } else {
    key_order = tape_.key_order_memo_.for_each_in_key_order(
        tape_.sort_order_, count, [&](std::uint32_t i) { return key_of(entries[i]); },
        [&](std::uint32_t i) { tape_.entries_.push_back(entries[i]); });
  }
  pending.resize(top.first_pending);

  const std::size_t unique = tape_.entries_.size() - first;
  const std::size_t max_entries = depth_ == 0 ? limits_.max_root_entries : limits_.max_entries;
  if (unique > max_entries) {
    tape_.entries_.resize(first + max_entries);
    const std::uint32_t value = marker_node(omitted_keys_marker(unique - max_entries));
    // The marker takes its sorted place, or the value of a kept key of the
    // same name.
    auto begin = tape_.entries_.begin() + first;
    auto at = std::lower_bound(begin, tape_.entries_.end(), kTruncatedKey,
                               [&](const TapeEntry& e, std::string_view key) { return key_less(key_of(e), key); });
    if (at != tape_.entries_.end() && key_of(*at) == kTruncatedKey) {
      at->value = value;
    } else {
      tape_.entries_.insert(at, TapeEntry{arena_text(kTruncatedKey), value});
    }
  }
  TapeNode& node = tape_.nodes_[top.node];
  node.first = first;
  node.count = static_cast<std::uint32_t>(tape_.entries_.size() - first);
  // A cut object's entries are not those of its key sequence alone.
  node.key_order = unique > max_entries ? 0 : key_order;
}

std::uint32_t Tape::add_string_node(std::string_view text) {
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  TapeNode& node = nodes_.emplace_back();
  node.kind = TapeKind::string;
  const std::size_t offset = arena_.size();
  arena_.append(text);
  node.text = TapeText{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size()), true};
  return index;
}

bool Tape::read(std::string_view text, const TapeLimits& limits) {
  input_ = text;
  arena_.clear();
  nodes_.clear();
  members_.clear();
  entries_.clear();
  open_members_.clear();
  open_entries_.clear();
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
  TapeReader reader(*this, text, limits);
  return reader.read();
}

void Tape::shrink_if_larger_than(std::size_t bytes) {
  auto shrink = [bytes](auto& buffer) {
    if (buffer.capacity() * sizeof(buffer[0]) > bytes) std::remove_reference_t<decltype(buffer)>().swap(buffer);
  };
  shrink(arena_);
  shrink(nodes_);
  shrink(members_);
  shrink(entries_);
  shrink(open_members_);
  shrink(open_entries_);
  shrink(sort_order_);
}

}  // namespace kirvane::json
