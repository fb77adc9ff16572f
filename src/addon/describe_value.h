// How a value that failed to convert is shown inside the error message.
#pragma once

#include <node_api.h>

#include <string>

#include "addon/native_error.h"

namespace kirvane::addon {

// 42, true, Object {"a":1}, function f(..) , Undefined, Symbol, ...
// Fails when a step of describing fails (JSON.stringify throwing, say).
Outcome<std::string> describe_value(napi_env env, napi_value value);

}  // namespace kirvane::addon
