// The record path: one log record as another logger wrote it, a JSON
// object text, becomes our line. The fields the format names become the
// line's level, message, timestamp and service; every other field is
// metadata, masked and limited as the JSON metadata path does it, read and
// walked in the same single pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/active_config.h"
#include "serialize/call_scratch.h"
#include "serialize/record_format.h"

namespace kirvane::serialize {

enum class RecordStatus : std::uint8_t {
  written,        // `out` holds the line; its time came from the record
  time_replaced,  // `out` holds the line; the record had no readable time
  not_an_object,  // `out` holds the invalid-metadata text
};

// Replaces `out` with the line of the record text (white space around it
// is ignored). `now_ms` is the time of a record without a readable one.
RecordStatus write_record_line(const config::ConfigView& view, const RecordFormat& format, std::string_view text,
                               double now_ms, CallScratch& scratch, json::OutBuffer& out);

// What a run of records in JSON-lines text came to.
struct RecordLinesSummary {
  std::size_t records = 0;        // lines written from records
  std::size_t unparsed = 0;       // lines that were no record
  std::size_t time_replaced = 0;  // records without a readable time
  std::size_t lines = 0;          // lines gone through, blank ones included
  std::size_t consumed = 0;       // bytes of the text gone through
  // With `stop_at_unparsed`, the number of the first line that was no
  // record, else 0.
  std::uint64_t stopped_at_line = 0;
};

// Appends to `out` the line of each record in `text`, one per input line,
// each followed by "\n". Lines of white space only are skipped. A line that
// is not a JSON object is never copied: it becomes a line of its own with
// level "warn", message "unparsed line" and the metadata {"line": its
// number, counted from `first_line_number`, "text": the line, cleaned as
// any string value and made valid UTF-8}. With `stop_at_unparsed` the run
// ends before such a line instead. A last line without "\n" counts too.
RecordLinesSummary append_record_lines(const config::ConfigView& view, const RecordFormat& format,
                                       std::string_view text, std::uint64_t first_line_number, double now_ms,
                                       bool stop_at_unparsed, CallScratch& scratch, json::OutBuffer& out);

}  // namespace kirvane::serialize
