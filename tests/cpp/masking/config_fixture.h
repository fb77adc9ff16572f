// A compiled configuration made from a document, and the view over it, for
// tests that exercise the masking operations without installing anything.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "config/active_config.h"
#include "config/configure_native.h"

namespace kirvane::masking::test_support {

struct BuiltConfig {
  config::ActiveConfig record;
  config::ConfigView view() const { return config::view_of(record); }
};

inline BuiltConfig build(std::string_view document) {
  config::ConfigResult<config::ActiveConfig> result = config::build_active_config(document);
  EXPECT_TRUE(result.ok()) << document << ": " << result.error.message;
  if (!result.ok()) return BuiltConfig{config::make_builtin_config()};
  return BuiltConfig{std::move(*result.value)};
}

}  // namespace kirvane::masking::test_support
