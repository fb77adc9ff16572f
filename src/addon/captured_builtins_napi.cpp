#include "addon/captured_builtins_napi.h"

#include <cstdint>
#include <memory>

#include "serialize/markers.h"

namespace kirvane::addon {
namespace {

void release_builtins(napi_env env, void* data, void*) {
  std::unique_ptr<CapturedBuiltins> builtins(static_cast<CapturedBuiltins*>(data));
  for (napi_ref ref : {builtins->set_constructor, builtins->set_has, builtins->set_add, builtins->set_delete,
                       builtins->plain_names, builtins->dual_result}) {
    if (ref != nullptr) napi_delete_reference(env, ref);
  }
  release_live_collector(env, builtins->live_collector);
}

napi_status keep(napi_env env, napi_value value, napi_ref& ref) { return napi_create_reference(env, value, 1, &ref); }

// For an object that is no proxy, whose prototype is null or an
// Object.prototype with nothing enumerable, a for-in loop lists exactly its
// own enumerable string keys, in the order Object.keys gives them, and
// reading them runs no code of anyone's. Everything else (proxies, whose
// traps would see the extra reads, class instances, inherited enumerable
// names) is left to the host's listing: the function answers undefined.
// With a slot number the answer is one text: the count of names, then each
// of the first mostRead names, every one after a NUL, joined in an array of
// the function's own, one per slot and reused from call to call. The walk
// passes a container's depth, and a call made during another's walk passes
// none and takes the array of names. Names that are no well-formed text
// could not be asked for by their UTF-8 form, so they come as an array too.
constexpr char kPlainNamesSource[] = R"((function (keys, getPrototypeOf, objectPrototype, isProxy, mostRead) {
  'use strict';
  // Taken now, as they are while the module loads.
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  if (typeof String.prototype.isWellFormed !== 'function') throw new TypeError('no isWellFormed');
  const join = uncurry(Array.prototype.join);
  const isWellFormed = uncurry(String.prototype.isWellFormed);
  const setPrototypeOf = Object.setPrototypeOf;
  // The function's own arrays have no prototype, so that no index getter or
  // setter put on Array.prototype ever sees or changes what they hold.
  const list = () => setPrototypeOf([], null);
  // Per slot: the names array, and the last few name lists met, each
  // followed by its text.
  const kept = list();
  const texts = list();
  const kKnownTexts = 8;
  const kMostKnownNames = 64;
  return function plainNames(object, slot) {
    if (isProxy(object)) return undefined;
    const prototype = getPrototypeOf(object);
    if (prototype !== null) {
      if (prototype !== objectPrototype) return undefined;
      // Anything Object.prototype lists (looked at without making an array).
      for (const inherited in objectPrototype) return undefined;
    }
    if (slot === undefined) return keys(object);
    let names = kept[slot];
    if (names === undefined) names = kept[slot] = list();
    let count = 0;
    for (const name in object) names[++count] = name;
    // The same names come again and again: their text is made once (and
    // only then is the array cut to them, which takes a call into the host).
    let seen = texts[slot];
    if (seen === undefined) seen = texts[slot] = list();
    search: for (let e = 0; e < seen.length; e += 2) {
      const known = seen[e];
      if (known.length !== count + 1) continue;
      for (let i = 1; i <= count; i++) {
        if (known[i] !== names[i]) continue search;
      }
      return seen[e + 1];
    }
    // The walk reads the first mostRead names; of the others it needs only
    // their count, so a very wide object's text stays short.
    names[0] = count;
    names.length = (count < mostRead ? count : mostRead) + 1;
    const text = join(names, '\0');
    if (!isWellFormed(text)) return keys(object);
    if (count <= kMostKnownNames) {
      const known = list();
      for (let i = 0; i <= count; i++) known[i] = names[i];
      if (seen.length === 2 * kKnownTexts) seen.length = 0;
      const at = seen.length;
      seen[at] = known;
      seen[at + 1] = text;
    }
    return text;
  };
}))";

constexpr char kDualResultSource[] = R"((function dualResult(masked, raw) {
  'use strict';
  return { masked, raw };
}))";

napi_status make_plain_names(napi_env env, napi_value global, napi_value is_proxy, napi_ref& ref) {
  napi_valuetype type = napi_undefined;
  napi_status status = napi_typeof(env, is_proxy, &type);
  if (status != napi_ok || type != napi_function) return status;
  napi_value object = nullptr;
  napi_value args[5] = {};
  napi_value source = nullptr;
  napi_value factory = nullptr;
  napi_value function = nullptr;
  status = napi_get_named_property(env, global, "Object", &object);
  if (status == napi_ok) status = napi_get_named_property(env, object, "keys", &args[0]);
  if (status == napi_ok) status = napi_get_named_property(env, object, "getPrototypeOf", &args[1]);
  if (status == napi_ok) status = napi_get_named_property(env, object, "prototype", &args[2]);
  args[3] = is_proxy;
  if (status == napi_ok) status = napi_create_uint32(env, static_cast<std::uint32_t>(serialize::kMaxObjectEntries), &args[4]);
  if (status == napi_ok) status = napi_create_string_utf8(env, kPlainNamesSource, NAPI_AUTO_LENGTH, &source);
  if (status == napi_ok) status = napi_run_script(env, source, &factory);
  if (status == napi_ok) status = napi_call_function(env, global, factory, 5, args, &function);
  if (status == napi_ok) status = keep(env, function, ref);
  return status;
}

}  // namespace

napi_status capture_builtins(napi_env env, const HostTypeTests& tests) {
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
  napi_value dual_source = nullptr;
  napi_value dual_result = nullptr;
  if (status == napi_ok) status = napi_create_string_utf8(env, kDualResultSource, NAPI_AUTO_LENGTH, &dual_source);
  if (status == napi_ok) status = napi_run_script(env, dual_source, &dual_result);
  if (status == napi_ok) status = keep(env, dual_result, builtins->dual_result);
  // Without it the walk lists names through the host alone, as exactly.
  auto clear_pending = [&] {
    bool pending = false;
    napi_value ignored = nullptr;
    if (napi_is_exception_pending(env, &pending) == napi_ok && pending) napi_get_and_clear_last_exception(env, &ignored);
  };
  if (status == napi_ok && make_plain_names(env, global, tests.is_proxy, builtins->plain_names) != napi_ok) {
    clear_pending();
  }
  // Without it live metadata is walked through the host, as exactly.
  if (status == napi_ok && make_live_collector(env, global, tests, builtins->live_collector) != napi_ok) {
    clear_pending();
  }
  if (status == napi_ok) status = napi_set_instance_data(env, builtins.get(), release_builtins, nullptr);
  if (status != napi_ok) {
    release_builtins(env, builtins.release(), nullptr);
    return status;
  }
  builtins.release();
  return napi_ok;
}

CapturedBuiltins* captured_builtins(napi_env env) {
  void* data = nullptr;
  if (napi_get_instance_data(env, &data) != napi_ok) return nullptr;
  return static_cast<CapturedBuiltins*>(data);
}

}  // namespace kirvane::addon
