#include "addon/text_buffer.h"

namespace kirvane::addon {

namespace {

constexpr std::size_t kFirstCapacity = 1024;
// The host never splits a character when the buffer is too small, so a text
// that stops more than one character short of the end is complete.
constexpr std::size_t kLongestCharacter = 4;

}  // namespace

void TextBuffer::reserve(std::size_t capacity) {
  data_ = std::make_unique<char[]>(capacity);
  capacity_ = capacity;
}

napi_status TextBuffer::read(napi_env env, napi_value value) {
  size_ = 0;
  if (capacity_ == 0) reserve(kFirstCapacity);
  std::size_t written = 0;
  napi_status status = napi_get_value_string_utf8(env, value, data_.get(), capacity_, &written);
  if (status != napi_ok) return status;
  if (written + kLongestCharacter < capacity_ - 1) {
    size_ = written;
    return napi_ok;
  }
  std::size_t length = 0;
  status = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) return status;
  // Room beyond the text itself, so that the next read of a text this long
  // is seen to be complete after one call.
  const std::size_t needed = length + 1 + 2 * kLongestCharacter;
  if (needed > capacity_) reserve(needed > 2 * capacity_ ? needed : 2 * capacity_);
  status = napi_get_value_string_utf8(env, value, data_.get(), capacity_, &written);
  if (status == napi_ok) size_ = written;
  return status;
}

void TextBuffer::release_if_larger_than(std::size_t bytes) noexcept {
  if (capacity_ <= bytes) return;
  data_.reset();
  capacity_ = 0;
  size_ = 0;
}

}  // namespace kirvane::addon
