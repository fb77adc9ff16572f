#include "serialize/call_scratch.h"

namespace kirvane::serialize {

namespace {

constexpr std::size_t kKeptBytes = std::size_t{1} << 20;

void release_string(std::string& text) {
  if (text.capacity() > kKeptBytes) std::string().swap(text);
}

}  // namespace

void CallScratch::release_if_large() {
  tape.shrink_if_larger_than(kKeptBytes);
  line.release_if_larger_than(kKeptBytes);
  raw_line.release_if_larger_than(kKeptBytes);
  release_string(walk.strings.stripped);
  release_string(walk.strings.redacted);
  release_string(walk.strings.spare);
  release_string(record.message);
  release_string(record.unparsed);
  if (record.entries.capacity() * sizeof(RecordEntry) > kKeptBytes) std::vector<RecordEntry>().swap(record.entries);
  if (frames.capacity() * sizeof(TapeFrame) > kKeptBytes) std::vector<TapeFrame>().swap(frames);
}

CallScratch& thread_call_scratch() {
  thread_local CallScratch scratch;
  return scratch;
}

}  // namespace kirvane::serialize
