// Reads the configuration text into a `FastSerializeConfig`. Each record may
// be written as an object (keys in any order, unknown keys skipped) or as an
// array of its values in declared order; both forms mix freely.
#pragma once

#include <string_view>

#include "config/config_error.h"
#include "config/config_records.h"

namespace kirvane::config {

ConfigResult<FastSerializeConfig> read_config_document(std::string_view text);

}  // namespace kirvane::config
