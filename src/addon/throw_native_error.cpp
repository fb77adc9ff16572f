#include "addon/native_error.h"

namespace kirvane::addon {
namespace {

// Takes the value out of the error's reference and deletes the reference.
napi_value take_thrown_value(napi_env env, napi_ref& ref) {
  napi_value value = nullptr;
  if (napi_get_reference_value(env, ref, &value) != napi_ok) value = nullptr;
  napi_delete_reference(env, ref);
  ref = nullptr;
  return value;
}

}  // namespace

void throw_native_error(napi_env env, NativeError error) {
  if (error.status.is_pending_exception()) {
    // The engine already holds the exception; it reaches the caller as is.
    if (error.thrown != nullptr) napi_delete_reference(env, error.thrown);
    return;
  }

  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception = nullptr;
    if (error.thrown != nullptr) napi_delete_reference(env, error.thrown);
    if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) {
      napi_throw(env, exception);
    }
    return;
  }

  if (error.thrown != nullptr) {
    napi_value thrown = take_thrown_value(env, error.thrown);
    bool is_error = false;
    if (thrown != nullptr && napi_is_error(env, thrown, &is_error) == napi_ok &&
        is_error) {
      napi_throw(env, thrown);
      return;
    }
  }

  const std::string_view code_text = error.status.name();
  napi_value code = nullptr;
  napi_value message = nullptr;
  napi_value exception = nullptr;
  if (napi_create_string_utf8(env, code_text.data(), code_text.size(), &code) !=
          napi_ok ||
      napi_create_string_utf8(env, error.reason.data(), error.reason.size(),
                              &message) != napi_ok ||
      napi_create_error(env, code, message, &exception) != napi_ok) {
    return;
  }
  napi_throw(env, exception);
}

}  // namespace kirvane::addon
