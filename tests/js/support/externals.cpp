// A test helper: make() returns one of the host's External values, which
// JavaScript code cannot create itself.
#include <node_api.h>

static int payload;

static napi_value make(napi_env env, napi_callback_info) {
  napi_value value = nullptr;
  napi_create_external(env, &payload, nullptr, nullptr, &value);
  return value;
}

NAPI_MODULE_INIT() {
  napi_value function = nullptr;
  napi_create_function(env, "make", NAPI_AUTO_LENGTH, make, nullptr, &function);
  napi_set_named_property(env, exports, "make", function);
  return exports;
}
