// Written doubles must read back to exactly the same bits.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "json_test_support.h"

namespace kirvane::json {
namespace {

void expect_round_trip(double value) {
  std::string text;
  write_json_double(value, text);
  auto read = parse_json(text);
  ASSERT_TRUE(read) << text;
  ASSERT_EQ(read->number_form(), NumberForm::floating) << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(read->as_double()), std::bit_cast<std::uint64_t>(value)) << text;
}

TEST(JsonDoubleRoundTrip, RandomBitPatterns) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 300000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) expect_round_trip(value);
    if (HasFailure()) return;
  }
}

TEST(JsonDoubleRoundTrip, RandomValuesOfEveryScale) {
  // Uniform bit patterns rarely land on everyday magnitudes; draw those too.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 200000; ++i) {
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    expect_round_trip(i % 2 == 0 ? value : -value);
    if (HasFailure()) return;
  }
}

TEST(JsonDoubleRoundTrip, Boundaries) {
  for (double value : {5e-324, 2.2250738585072009e-308, 2.2250738585072014e-308, 1.7976931348623157e308,
                       9007199254740993.0, 1e15, 1e16, 1e-5, 1e-6, 0.1, -0.0, 0.0}) {
    expect_round_trip(value);
  }
}

}  // namespace
}  // namespace kirvane::json
