#include "addon/text_buffer.h"

#include "unicode/utf16.h"

namespace kirvane::addon {

namespace {

constexpr std::size_t kFirstUnits = 512;

}  // namespace

void TextBuffer::reserve(std::size_t units) {
  std::unique_ptr<char16_t[]> grown_units(new char16_t[units]);
  std::unique_ptr<char[]> grown_data(new char[unicode::utf16::most_utf8_bytes(units)]);
  units_ = std::move(grown_units);
  data_ = std::move(grown_data);
  units_capacity_ = units;
}

napi_status TextBuffer::read(napi_env env, napi_value value) {
  // The text is taken as UTF-16 units and made UTF-8 here: for the short
  // texts of a log entry the host's own UTF-8 reading costs more per call
  // than both steps.
  size_ = 0;
  if (units_capacity_ == 0) reserve(kFirstUnits);
  std::size_t copied = 0;
  napi_status status = napi_get_value_string_utf16(env, value, units_.get(), units_capacity_, &copied);
  if (status != napi_ok) return status;
  if (copied + 1 >= units_capacity_) {
    // The buffer may have cut the text: take its length and read it again.
    std::size_t length = 0;
    status = napi_get_value_string_utf16(env, value, nullptr, 0, &length);
    if (status != napi_ok) return status;
    if (length + 1 > units_capacity_) reserve(length + 1 > 2 * units_capacity_ ? length + 1 : 2 * units_capacity_);
    status = napi_get_value_string_utf16(env, value, units_.get(), units_capacity_, &copied);
    if (status != napi_ok) return status;
  }
  size_ = unicode::utf16::write_as_utf8(units_.get(), copied, data_.get());
  return napi_ok;
}

void TextBuffer::release_if_larger_than(std::size_t bytes) noexcept {
  if (units_capacity_ * sizeof(char16_t) <= bytes) return;
  units_.reset();
  data_.reset();
  units_capacity_ = 0;
  size_ = 0;
}

}  // namespace kirvane::addon
