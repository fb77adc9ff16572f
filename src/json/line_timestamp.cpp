#include "json/line_timestamp.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "json/json_writer.h"

namespace kirvane::json {

namespace {

// Milliseconds of -262143-01-01T00:00:00 and of 262142-12-31T23:59:59.999.
constexpr std::int64_t kFirstDatedMillis = -8334601228800000;
constexpr std::int64_t kLastDatedMillis = 8210266876799999;

// "+262142-12-31T23:59:59.999+00:00" is the longest date text: 33 bytes.
constexpr std::size_t kDateTextCapacity = 40;

std::int64_t floor_div(std::int64_t value, std::int64_t divisor, std::int64_t& remainder) noexcept {
  std::int64_t quotient = value / divisor;
  remainder = value % divisor;
  if (remainder < 0) {
    --quotient;
    remainder += divisor;
  }
  return quotient;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Proleptic Gregorian date of a day count from 1970-01-01, computed over
// 400-year eras that start on March 1 so leap days fall at the end of a year.
CivilDate civil_from_days(std::int64_t days) noexcept {
  const std::int64_t z = days + 719468;  // days since 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t march_month = (5 * day_of_year + 2) / 153;  // 0 is March
  const int day = static_cast<int>(day_of_year - (153 * march_month + 2) / 5 + 1);
  const int month = static_cast<int>(march_month < 10 ? march_month + 3 : march_month - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

char* put_digits(char* p, std::int64_t value, int width) noexcept {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return p + width;
}

char* put_year(char* p, std::int64_t year) noexcept {
  if (year >= 0 && year <= 9999) return put_digits(p, year, 4);
  *p++ = year < 0 ? '-' : '+';
  const std::int64_t magnitude = year < 0 ? -year : year;
  int width = 4;
  for (std::int64_t limit = 10000; magnitude >= limit; limit *= 10) ++width;
  return put_digits(p, magnitude, width);
}

// Writes the date text of `millis` into `buffer` and returns its end, or
// nullptr when the date lies outside the range written.
char* put_date_text(char (&buffer)[kDateTextCapacity], std::int64_t millis) noexcept {
  if (millis < kFirstDatedMillis || millis > kLastDatedMillis) return nullptr;
  std::int64_t milli_of_second;
  const std::int64_t seconds = floor_div(millis, 1000, milli_of_second);
  std::int64_t second_of_day;
  const std::int64_t days = floor_div(seconds, 86400, second_of_day);
  const CivilDate date = civil_from_days(days);

  char* p = put_year(buffer, date.year);
  *p++ = '-';
  p = put_digits(p, date.month, 2);
  *p++ = '-';
  p = put_digits(p, date.day, 2);
  *p++ = 'T';
  p = put_digits(p, second_of_day / 3600, 2);
  *p++ = ':';
  p = put_digits(p, second_of_day / 60 % 60, 2);
  *p++ = ':';
  p = put_digits(p, second_of_day % 60, 2);
  if (milli_of_second != 0) {
    *p++ = '.';
    p = put_digits(p, milli_of_second, 3);
  }
  for (char c : {'+', '0', '0', ':', '0', '0'}) *p++ = c;
  return p;
}

}  // namespace

std::int64_t timestamp_to_millis(double timestamp_ms) noexcept {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (std::isnan(timestamp_ms)) return 0;
  if (timestamp_ms >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (timestamp_ms < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(timestamp_ms);
}

std::optional<std::string> format_timestamp(std::int64_t millis) {
  char buffer[kDateTextCapacity];
  char* end = put_date_text(buffer, millis);
  if (end == nullptr) return std::nullopt;
  return std::string(buffer, end);
}

void write_timestamp_json(double timestamp_ms, std::string& out) {
  char buffer[kDateTextCapacity];
  if (char* end = put_date_text(buffer, timestamp_to_millis(timestamp_ms))) {
    // Digits, signs, 'T', ':' and '.': nothing to escape.
    out.push_back('"');
    out.append(buffer, end);
    out.push_back('"');
  } else if (std::isfinite(timestamp_ms)) {
    write_json_double(timestamp_ms, out);
  } else {
    out.push_back('0');
  }
}

}  // namespace kirvane::json
