#include "serialize/json_reader.h"

#include <array>
#include <cstring>
#include <vector>

#include "serialize/json_number_read.h"
#include "serialize/json_utf8.h"

namespace kirvane::json {

namespace {

// Bytes that a string copies as they are: printable ASCII other than '"' and '\'.
constexpr std::array<bool, 256> kPlainStringByte = [] {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
  return table;
}();

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One array or object still open, with what it has collected so far.
struct OpenContainer {
  bool is_object = false;
  std::vector<JsonValue> items;
  std::vector<JsonEntry> entries;
  std::string key;  // the key whose value is being read (objects)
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

  bool open(bool is_object);
  std::optional<JsonValue> read_scalar();
  bool read_string(std::string& out);
  bool read_escape(std::string& out);
  bool read_hex4(char32_t& out) noexcept;
  bool read_key_and_colon();

  const char* p_;
  const char* end_;
  std::vector<OpenContainer> stack_;
  int depth_ = 0;  // open containers; stack_[0..depth_) are live, the rest reusable
};

std::optional<JsonValue> Reader::read_document() {
  JsonValue value;
  skip_whitespace();
  for (;;) {
    // Read one value: open containers until one is empty or a scalar is met.
    bool have_value = false;
    while (!have_value) {
      if (consume('[')) {
        if (!open(false)) return std::nullopt;
        skip_whitespace();
        if (consume(']')) {
          value = JsonValue::make_array();
          --depth_;
          have_value = true;
        }
      } else if (consume('{')) {
        if (!open(true)) return std::nullopt;
        skip_whitespace();
        if (consume('}')) {
          value = JsonValue::make_object();
          --depth_;
          have_value = true;
        } else if (!read_key_and_colon()) {
          return std::nullopt;
        }
      } else {
        auto scalar = read_scalar();
        if (!scalar) return std::nullopt;
        value = std::move(*scalar);
        have_value = true;
      }
      skip_whitespace();
    }
    // Hand the value to its container; close containers that end here.
    for (;;) {
      if (depth_ == 0) return p_ == end_ ? std::optional<JsonValue>(std::move(value)) : std::nullopt;
      OpenContainer& top = stack_[static_cast<std::size_t>(depth_ - 1)];
      if (top.is_object) {
        top.entries.push_back(JsonEntry{std::move(top.key), std::move(value)});
      } else {
        top.items.push_back(std::move(value));
      }
      if (consume(',')) {
        skip_whitespace();
        if (top.is_object && !read_key_and_colon()) return std::nullopt;
        break;  // read the next element
      }
      if (top.is_object ? consume('}') : consume(']')) {
        value = top.is_object ? JsonValue::make_object(JsonObject::from_pairs(std::move(top.entries)))
                              : JsonValue::make_array(std::move(top.items));
        top.entries = {};
        top.items = {};
        --depth_;
        skip_whitespace();
        continue;
      }
      return std::nullopt;
    }
  }
}

bool Reader::open(bool is_object) {
  if (depth_ == kMaxNesting) return false;
  if (static_cast<std::size_t>(depth_) == stack_.size()) stack_.emplace_back();
  stack_[static_cast<std::size_t>(depth_)].is_object = is_object;
  ++depth_;
  return true;
}

bool Reader::read_key_and_colon() {
  OpenContainer& top = stack_[static_cast<std::size_t>(depth_ - 1)];
  top.key.clear();
  if (!at('"') || !read_string(top.key)) return false;
  skip_whitespace();
  if (!consume(':')) return false;
  skip_whitespace();
  return true;
}

std::optional<JsonValue> Reader::read_scalar() {
  if (p_ == end_) return std::nullopt;
  switch (*p_) {
    case '"': {
      std::string text;
      if (!read_string(text)) return std::nullopt;
      return JsonValue::make_string(std::move(text));
    }
    case 't':
      if (consume_word("true")) return JsonValue::make_bool(true);
      return std::nullopt;
    case 'f':
      if (consume_word("false")) return JsonValue::make_bool(false);
      return std::nullopt;
    case 'n':
      if (consume_word("null")) return JsonValue::make_null();
      return std::nullopt;
    default: return read_json_number(p_, end_);
  }
}

// Reads the string starting at the opening quote into out. Runs of bytes
// that need no decoding (printable ASCII and checked UTF-8) are appended whole.
bool Reader::read_string(std::string& out) {
  ++p_;
  const char* run = p_;
  for (;;) {
    while (p_ != end_ && kPlainStringByte[static_cast<unsigned char>(*p_)]) ++p_;
    if (p_ == end_) return false;
    const auto c = static_cast<unsigned char>(*p_);
    if (c >= 0x80) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(p_);
      const std::size_t length = multibyte_utf8_length(bytes, reinterpret_cast<const unsigned char*>(end_));
      if (length == 0) return false;
      p_ += length;
      continue;
    }
    out.append(run, static_cast<std::size_t>(p_ - run));
    if (c == '"') {
      ++p_;
      return true;
    }
    if (c != '\\') return false;  // a raw control character
    ++p_;
    if (!read_escape(out)) return false;
    run = p_;
  }
}

// Decodes the escape after a backslash.
bool Reader::read_escape(std::string& out) {
  if (p_ == end_) return false;
  char c = *p_++;
  switch (c) {
    case '"':
    case '\\':
    case '/': out.push_back(c); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': break;
    default: return false;
  }
  char32_t unit;
  if (!read_hex4(unit)) return false;
  if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // trailing surrogate alone
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    char32_t trail;
    if (!consume_word("\\u") || !read_hex4(trail) || trail < 0xDC00 || trail > 0xDFFF) return false;
    unit = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
  }
  append_utf8(out, unit);
  return true;
}

bool Reader::read_hex4(char32_t& out) noexcept {
  if (end_ - p_ < 4) return false;
  char32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(p_[i]);
    if (digit < 0) return false;
    value = (value << 4) | static_cast<char32_t>(digit);
  }
  p_ += 4;
  out = value;
  return true;
}

}  // namespace

std::optional<JsonValue> parse_json(std::string_view text) {
  Reader reader(text);
  return reader.read_document();
}

}  // namespace kirvane::json
