// The size limiter and the masking walk of the JSON metadata path, and the
// road of one call through the JSON serializers.
#include <gtest/gtest.h>

#include <string>

#include "config/active_config.h"
#include "config/configure_native.h"
#include "serialize/from_json.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "serialize/metadata_limit.h"
#include "serialize/metadata_mask.h"

namespace {

using kirvane::json::JsonValue;
namespace config = kirvane::config;
namespace serialize = kirvane::serialize;

JsonValue parse(std::string_view text) {
  std::optional<JsonValue> value = kirvane::json::parse_json(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : JsonValue();
}

std::string write(const JsonValue& value) {
  std::string out;
  kirvane::json::write_json(value, out);
  return out;
}

// {"k0":0,...} with keys that sort in creation order.
std::string object_text(std::size_t count, std::string_view extra = "") {
  std::string text = "{";
  text += extra;
  for (std::size_t i = 0; i < count; ++i) {
    if (text.size() > 1) text += ',';
    char key[32];
    std::snprintf(key, sizeof key, "\"k%04zu\":", i);
    text += key;
    text += std::to_string(i);
  }
  return text + "}";
}

std::string array_text(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ',';
    text += std::to_string(i);
  }
  return text + "]";
}

TEST(LimitJsonValue, CutsEveryLevelAndAddsMarkers) {
  struct Case {
    std::string text;
    std::size_t entries;  // of the top-level container, markers included
    std::string marker;   // the _truncated value or the last element
  };
  const Case cases[] = {
      {object_text(500), 500, ""},
      {object_text(501), 501, "1 keys omitted"},
      {object_text(1500), 501, "1000 keys omitted"},
      {object_text(600, "\"_truncated\":\"mine\""), 500, "101 keys omitted"},
      {array_text(1000), 1000, "999"},
      {array_text(1001), 1001, "[1 items omitted]"},
      {array_text(2500), 1001, "[1500 items omitted]"},
  };
  for (const Case& c : cases) {
    const JsonValue limited = serialize::limit_json_value(parse(c.text));
    if (limited.kind() == kirvane::json::Kind::object) {
      EXPECT_EQ(limited.as_object().size(), c.entries);
      const JsonValue* marker = limited.as_object().find("_truncated");
      EXPECT_EQ(marker ? marker->as_string() : "", c.marker);
    } else {
      EXPECT_EQ(limited.as_array().size(), c.entries);
      const JsonValue& last = limited.as_array().back();
      EXPECT_EQ(last.kind() == kirvane::json::Kind::string ? last.as_string()
                                                           : write(last),
                c.marker);
    }
  }
}

TEST(LimitJsonValue, NestedContainersAndScalarsPassThrough) {
  const JsonValue limited = serialize::limit_json_value(
      parse("{\"a\":[" + object_text(502) + "],\"s\":\"" + std::string(5000, 'x') +
            "\",\"n\":-1.5}"));
  const JsonValue& inner = limited.as_object().find("a")->as_array()[0];
  EXPECT_EQ(inner.as_object().find("_truncated")->as_string(), "2 keys omitted");
  EXPECT_EQ(limited.as_object().find("s")->as_string().size(), 5000u);
  EXPECT_EQ(write(*limited.as_object().find("n")), "-1.5");
}

// A record built in place, viewed without installing it.
struct LocalConfig {
  config::ActiveConfig record;
  explicit LocalConfig(std::string_view text) {
    config::ConfigResult<config::ActiveConfig> built = config::build_active_config(text);
    EXPECT_TRUE(built.ok()) << text;
    if (built.ok()) record = std::move(*built.value);
  }
  config::ConfigView view() const { return config::view_of(record); }
};

TEST(MaskJsonValue, DepthVerdictsAndStrings) {
  struct Case {
    std::string config;
    std::string metadata;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"maxDepth":1})", R"({"a":{"b":1}})", R"({"a":{"b":"[MAX_DEPTH]"}})"},
      {R"({"maxDepth":0})", R"({"a":1})", R"({"a":"[MAX_DEPTH]"})"},
      {R"({"maxDepth":0})", "[1,2]", R"(["[MAX_DEPTH]","[MAX_DEPTH]"])"},
      {R"({"maxDepth":0})", "7", "7"},
      {R"({"maxDepth":0,"sensitiveFields":["pass"]})", R"({"Password":{"x":1}})",
       R"({"Password":"[REDACTED]"})"},
      {R"({"sensitiveFields":["auth"]})",
       R"({"author":[1],"OAUTH_STATE":null,"aut":"kept","x":{"Authorization":{"y":2}}})",
       R"({"OAUTH_STATE":"[REDACTED]","aut":"kept","author":"[REDACTED]","x":{"Authorization":"[REDACTED]"}})"},
      {R"({"sensitiveFields":["auth"],"sanitize":false})", R"({"auth":"v"})", R"({"auth":"v"})"},
      {R"({"maskingRules":[{"pattern":"card","spec":{"unmaskEnd":2}}],"maxStringLength":4})",
       R"({"card":"\u001b[31m123456","cardType":5,"CARD":"123456"})",
       R"({"CARD":"1...","card":"****56","cardType":"[REDACTED]"})"},
      {R"({"redactPatterns":["\\d+"],"maxStringLength":8})", R"(["a1b22","123456789"])",
       R"(["a[RED...","[REDA..."])"},
      {R"({"redactPatterns":["\\d+"],"sanitize":false})", R"(["a1"])", R"(["a1"])"},
      {"{}", R"({"k":"\u001b[1;31mred\u001b[0m","n":1,"t":true,"z":null})",
       R"({"k":"red","n":1,"t":true,"z":null})"},
  };
  for (const Case& c : cases) {
    const LocalConfig local(c.config);
    const JsonValue metadata = parse(c.metadata);
    EXPECT_EQ(write(serialize::mask_json_value(metadata, local.view())), c.expected)
        << c.config << " " << c.metadata;
    // The walk that moves out of its source gives the same tree.
    EXPECT_EQ(write(serialize::mask_json_value(parse(c.metadata), local.view())),
              c.expected);
  }
}

TEST(MaskJsonValue, LimiterMarkersAreWalkedLikeValues) {
  const LocalConfig local(R"({"maxDepth":0})");
  const JsonValue limited = serialize::limit_json_value(parse(object_text(501)));
  const JsonValue masked = serialize::mask_json_value(limited, local.view());
  EXPECT_EQ(masked.as_object().find("_truncated")->as_string(), "[MAX_DEPTH]");
}

TEST(MaskJsonValue, RawViewLeavesEverythingPlain) {
  const LocalConfig local(
      R"({"sensitiveFields":["ssn"],"redactPatterns":["x"],"maskingRules":[{"pattern":"card"}],"maxStringLength":5})");
  const config::ConfigView raw = config::raw_view_of(local.view());
  EXPECT_EQ(write(serialize::mask_json_value(
                parse(R"({"ssn":"1","card":"123456789","s":"xx"})"), raw)),
            R"({"card":"12...","s":"xx","ssn":"1"})");
}

// The only test in this program that installs a configuration.
TEST(JsonSerializers, RoadOfOneCall) {
  ASSERT_TRUE(config::configure_native(R"({"sensitiveFields":["ssn"]})"));
  const std::string metadata = R"({"user":{"ssn":"123","name":"bob"}})";
  const std::string expected =
      R"({"level":"info","message":"hi","service":"api","timestamp":"2023-11-14T22:13:20.123+00:00","user":{"name":"bob","ssn":"[REDACTED]"}})";
  EXPECT_EQ(serialize::fast_serialize_from_json("info", "hi", "api", metadata,
                                                1700000000123.0),
            expected);

  const serialize::DualLines dual = serialize::fast_serialize_from_json_dual(
      "info", "hi", "api", metadata, 1700000000123.0);
  EXPECT_EQ(dual.masked, expected);
  EXPECT_EQ(dual.raw,
            R"({"level":"info","message":"hi","service":"api","timestamp":"2023-11-14T22:13:20.123+00:00","user":{"name":"bob","ssn":"123"}})");

  for (const char* bad : {"NULL", "{", "{} x", "{'a':1}", "\xc2\xa0{\xc2\xa0}"}) {
    EXPECT_EQ(serialize::fast_serialize_from_json("info", "hi", "api", bad, 0),
              "[KIRVANE_NATIVE_ERROR]: invalid metadata json")
        << bad;
  }
}

}  // namespace
