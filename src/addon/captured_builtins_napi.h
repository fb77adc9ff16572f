// The JavaScript built-ins the walk calls, taken once when the module loads
// into an environment and kept for that environment's lifetime. Code that
// later replaces the global Set or its methods changes nothing the walk
// sees.
#pragma once

#include <node_api.h>

namespace kirvane::addon {

struct CapturedBuiltins {
  napi_ref set_constructor = nullptr;
  napi_ref set_has = nullptr;
  napi_ref set_add = nullptr;
  napi_ref set_delete = nullptr;
};

// Takes the built-ins from the environment's globals as they are now and
// keeps them as the environment's instance data.
napi_status capture_builtins(napi_env env);

// Those of `env`, or null when the module has not captured them there.
const CapturedBuiltins* captured_builtins(napi_env env);

}  // namespace kirvane::addon
