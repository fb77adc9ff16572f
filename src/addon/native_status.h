// A Node-API status carried by name: the `code` of the errors we throw.
#pragma once

#include <node_api.h>

#include <string_view>

namespace kirvane::addon {

struct NativeStatus {
  int number;  // 0..22, or 1024 for anything the table does not know

  static NativeStatus from(napi_status status);
  std::string_view name() const;
  bool is_pending_exception() const { return number == napi_pending_exception; }
};

}  // namespace kirvane::addon
