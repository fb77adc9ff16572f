#include "addon/captured_builtins_napi.h"

#include <memory>

namespace kirvane::addon {
namespace {

void release_builtins(napi_env env, void* data, void*) {
  std::unique_ptr<CapturedBuiltins> builtins(static_cast<CapturedBuiltins*>(data));
  for (napi_ref ref : {builtins->set_constructor, builtins->set_has, builtins->set_add, builtins->set_delete}) {
    if (ref != nullptr) napi_delete_reference(env, ref);
  }
}

napi_status keep(napi_env env, napi_value value, napi_ref& ref) { return napi_create_reference(env, value, 1, &ref); }

}  // namespace

napi_status capture_builtins(napi_env env) {
  auto builtins = std::make_unique<CapturedBuiltins>();
  napi_value global = nullptr;
  napi_value constructor = nullptr;
  napi_value prototype = nullptr;
  napi_status status = napi_get_global(env, &global);
  if (status == napi_ok) status = napi_get_named_property(env, global, "Set", &constructor);
  if (status == napi_ok) status = napi_get_named_property(env, constructor, "prototype", &prototype);
  if (status == napi_ok) status = keep(env, constructor, builtins->set_constructor);
  const struct {
    const char* name;
    napi_ref* ref;
  } methods[] = {{"has", &builtins->set_has}, {"add", &builtins->set_add}, {"delete", &builtins->set_delete}};
  for (const auto& method : methods) {
    napi_value function = nullptr;
    if (status == napi_ok) status = napi_get_named_property(env, prototype, method.name, &function);
    if (status == napi_ok) status = keep(env, function, *method.ref);
  }
  if (status == napi_ok) status = napi_set_instance_data(env, builtins.get(), release_builtins, nullptr);
  if (status != napi_ok) {
    release_builtins(env, builtins.release(), nullptr);
    return status;
  }
  builtins.release();
  return napi_ok;
}

const CapturedBuiltins* captured_builtins(napi_env env) {
  void* data = nullptr;
  if (napi_get_instance_data(env, &data) != napi_ok) return nullptr;
  return static_cast<const CapturedBuiltins*>(data);
}

}  // namespace kirvane::addon
