// The replacer JSON.stringify is given when an object is described in a
// conversion message: every value that a line would hide under the
// installed configuration (any value under a sensitive key or a masking
// rule's key, at any depth, and any string a redaction pattern matches) is
// replaced as the serializers write it. Keys, order and form stay those of
// JSON.stringify, so an error message shows nothing that the lines hide.
#pragma once

#include <node_api.h>

#include "addon/native_error.h"
#include "config/active_config.h"

namespace kirvane::addon {

class DescriptionReplacer {
 public:
  explicit DescriptionReplacer(const config::ConfigView& view) : view_(view) {}

  // Whether `view` hides anything at all; the built-in configuration, in
  // force until one is installed, hides nothing.
  static bool hides_anything(const config::ConfigView& view);

  // The function for one JSON.stringify call; it refers to this object,
  // which must outlive the call.
  Outcome<napi_value> function(napi_env env);

 private:
  static napi_value call(napi_env env, napi_callback_info info);
  napi_value replace(napi_env env, napi_value holder, napi_value key, napi_value value);

  config::ConfigView view_;
  bool root_seen_ = false;  // the first call is for the described value itself
};

}  // namespace kirvane::addon
