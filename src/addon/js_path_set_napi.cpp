#include "addon/js_path_set_napi.h"

namespace kirvane::addon {


JsPathSet::~JsPathSet() {
  for (napi_ref ref : {set_, has_, add_, delete_}) {
    if (ref != nullptr) napi_delete_reference(env_, ref);
  }
}

napi_status JsPathSet::start_set() {
  napi_value global = nullptr;
  napi_value constructor = nullptr;
  napi_value set = nullptr;
  napi_status status = napi_get_global(env_, &global);
  if (status == napi_ok) status = napi_get_named_property(env_, global, "Set", &constructor);
  if (status == napi_ok) status = napi_new_instance(env_, constructor, 0, nullptr, &set);
  if (status != napi_ok) return status;

  // References keep the Set and its methods alive across the handle scopes
  // that the walk opens and closes.
  const struct {
    const char* name;
    napi_ref* ref;
  } methods[] = {{"has", &has_}, {"add", &add_}, {"delete", &delete_}};
  for (const auto& method : methods) {
    napi_value function = nullptr;
    status = napi_get_named_property(env_, set, method.name, &function);
    if (status == napi_ok) status = napi_create_reference(env_, function, 1, method.ref);
    if (status != napi_ok) return status;
  }
  status = napi_create_reference(env_, set, 1, &set_);
  if (status != napi_ok) return status;

  napi_value ignored = nullptr;
  for (napi_value object : path_) {
    status = call_set(add_, object, &ignored);
    if (status != napi_ok) return status;
  }
  return napi_ok;
}

napi_status JsPathSet::call_set(napi_ref method, napi_value object,
                                napi_value* result) {
  napi_value set = nullptr;
  napi_value function = nullptr;
  napi_status status = napi_get_reference_value(env_, set_, &set);
  if (status == napi_ok) status = napi_get_reference_value(env_, method, &function);
  if (status == napi_ok) status = napi_call_function(env_, set, function, 1, &object, result);
  return status;
}

Outcome<bool> JsPathSet::contains(napi_value object) {
  if (set_ != nullptr) {
    napi_value answer = nullptr;
    bool found = false;
    napi_status status = call_set(has_, object, &answer);
    if (status == napi_ok) status = napi_get_value_bool(env_, answer, &found);
    if (status != napi_ok) return NativeError::of(status);
    return found;
  }
  for (napi_value on_path : path_) {
    bool same = false;
    if (napi_status status = napi_strict_equals(env_, on_path, object, &same);
        status != napi_ok) {
      return NativeError::of(status);
    }
    if (same) return true;
  }
  return false;
}

napi_status JsPathSet::push(napi_value object) {
  path_.push_back(object);
  if (set_ == nullptr) {
    return path_.size() > kScanLimit ? start_set() : napi_ok;
  }
  napi_value ignored = nullptr;
  return call_set(add_, object, &ignored);
}

napi_status JsPathSet::pop() {
  napi_value object = path_.back();
  path_.pop_back();
  if (set_ == nullptr) return napi_ok;
  napi_value ignored = nullptr;
  return call_set(delete_, object, &ignored);
}

}  // namespace kirvane::addon
