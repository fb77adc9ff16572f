// The names a for-in loop over an object lists, as the host gives them.
#pragma once

#include <node_api.h>

#include <cstdint>

namespace kirvane::addon {

// The names `object` inherits in for-in order: those its prototype lists,
// less those it holds itself (an index within its length, or a property of
// its own, enumerable or not, that hides the inherited one). A Buffer
// inherits about a hundred. `handles` grows by the handles made.
napi_status count_inherited_names(napi_env env, napi_value object, std::uint64_t& count, std::uint32_t& handles);

// A typed array lists its indices first, every one of them: beyond the few
// the walk reads only their number matters. For one longer than the walk
// reads, `names` stays null and `count` is the number of names it lists;
// for anything else `names` is the host's array of them.
napi_status list_host_names(napi_env env, napi_value object, napi_value& names, std::uint64_t& count,
                            std::uint32_t& handles);

}  // namespace kirvane::addon
