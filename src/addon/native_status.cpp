#include "addon/native_status.h"

#include <array>

namespace kirvane::addon {
namespace {

constexpr int kUnknown = 1024;

constexpr std::array<std::string_view, 23> kNames = {
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
};

}  // namespace

NativeStatus NativeStatus::from(napi_status status) {
  const int number = static_cast<int>(status);
  if (number >= 0 && number < static_cast<int>(kNames.size())) {
    return NativeStatus{number};
  }
  return NativeStatus{kUnknown};
}

std::string_view NativeStatus::name() const {
  if (number >= 0 && number < static_cast<int>(kNames.size())) {
    return kNames[static_cast<std::size_t>(number)];
  }
  return "Unknown";
}

}  // namespace kirvane::addon
