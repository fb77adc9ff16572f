// Reads any bytes as JSON; whatever is read must write out as text that
// reads back to the same tree and writes out to the same text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/json_reader.h"
#include "json/json_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kirvane::json;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto first = parse_json(input);
  if (!first) return 0;
  std::string text;
  write_json(*first, text);
  auto second = parse_json(text);
  if (!second || !(*second == *first)) std::abort();
  std::string again;
  write_json(*second, again);
  if (again != text) std::abort();
  return 0;
}
