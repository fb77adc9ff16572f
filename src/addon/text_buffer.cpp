#include "addon/text_buffer.h"

#include <cstring>

#include "unicode/utf16.h"

namespace kirvane::addon {

namespace {

// Texts shorter than this are taken as UTF-16 units and made UTF-8 here:
// for them the host's own UTF-8 reading costs more per call than both
// steps. Longer ones are read as UTF-8 by the host, which then costs less
// than going over the text twice.
constexpr std::size_t kShortUnits = 256;
constexpr std::size_t kFirstCapacity = unicode::utf16::most_utf8_bytes(kShortUnits);
// The host never splits a character when the buffer is too small, so a text
// that stops more than one character short of the end is complete.
constexpr std::size_t kLongestCharacter = 4;

}  // namespace

void TextBuffer::reserve(std::size_t capacity) {
  data_ = std::unique_ptr<char[]>(new char[capacity]);
  capacity_ = capacity;
}

napi_status TextBuffer::read(napi_env env, napi_value value, bool note_plain) {
  size_ = 0;
  plain_ = false;
  if (capacity_ == 0) reserve(kFirstCapacity);
  // Padded for the converter's whole steps; the host writes no further
  // than kShortUnits.
  char16_t units[kShortUnits + unicode::utf16::kPaddedStep];
  std::size_t written = 0;
  napi_status status = napi_get_value_string_utf16(env, value, units, kShortUnits, &written);
  if (status != napi_ok) return status;
  if (written + 1 < kShortUnits) {
    std::memset(units + written, 0, unicode::utf16::kPaddedStep * sizeof(char16_t));
    size_ = note_plain ? unicode::utf16::write_padded_as_utf8(units, written, data_.get(), plain_)
                       : unicode::utf16::write_padded_as_utf8(units, written, data_.get());
    return napi_ok;
  }
  status = napi_get_value_string_utf8(env, value, data_.get(), capacity_, &written);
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
