// A growable byte buffer that JavaScript strings are read into, kept per
// thread so that reading a string costs one host call once it has grown.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace kirvane::addon {

class TextBuffer {
 public:
  // Reads `value` as UTF-8 into the buffer, replacing what it held. Fails
  // (napi_string_expected) unless the value is a string.
  // Without `note_plain`, plain() stays false: for texts that are parsed,
  // not copied, the test would cost for nothing.
  napi_status read(napi_env env, napi_value value, bool note_plain = true);

  std::string_view text() const noexcept { return {data_.get(), size_}; }
  // True when the text is known to need no escaping in JSON and to hold no
  // start of an escape sequence (see unicode::utf16::write_as_utf8); false
  // when it may.
  bool plain() const noexcept { return plain_; }

  // Lets go of memory that one very long string made it take.
  void release_if_larger_than(std::size_t bytes) noexcept;

 private:
  void reserve(std::size_t capacity);

  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;  // bytes the host may write, its NUL included
  std::size_t size_ = 0;
  bool plain_ = false;
};

}  // namespace kirvane::addon
