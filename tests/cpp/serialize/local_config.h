// A configuration record built from its document and viewed in place,
// without installing it, for tests that need several in one program.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "config/active_config.h"
#include "config/configure_native.h"

namespace kirvane::serialize::testing {

struct LocalConfig {
  config::ActiveConfig record;
  explicit LocalConfig(std::string_view text) {
    config::ConfigResult<config::ActiveConfig> built = config::build_active_config(text);
    EXPECT_TRUE(built.ok()) << text;
    if (built.ok()) record = std::move(*built.value);
  }
  config::ConfigView view() const { return config::view_of(record); }
};

}  // namespace kirvane::serialize::testing
