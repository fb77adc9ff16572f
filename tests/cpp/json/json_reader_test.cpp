#include <gtest/gtest.h>

#include <string>

#include "serialize/json_reader.h"
#include "serialize/json_writer.h"

namespace kirvane::json {
namespace {

std::string rewrite(std::string_view text) {
  auto value = parse_json(text);
  if (!value) return "<fail>";
  std::string out;
  write_json(*value, out);
  return out;
}

TEST(JsonReader, ReadsAndWritesBackSorted) {
  EXPECT_EQ(rewrite(R"({"b":1,"a":2,"B":3})"), R"({"B":3,"a":2,"b":1})");
  EXPECT_EQ(rewrite(R"({"a":1,"a":2})"), R"({"a":2})");
}

}  // namespace
}  // namespace kirvane::json
