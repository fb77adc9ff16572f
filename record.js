'use strict';
// The `kirvane-native/record` entry: log records that another logger wrote
// as JSON objects, turned into our lines with the installed configuration.
//
// A record's level, message, time and service become the line's own fields
// (which of its fields those are is an option); every other field is
// metadata, masked and limited as fastSerializeFromJson does it. A field
// named like a line field ("level", "message", "service", "timestamp") that
// is not taken as one, such as "message" beside a taken "msg" or a
// "timestamp" that is no readable time, is kept under "record.<name>"
// ("record.record.<name>" when the record holds that key too). A record
// that is not a JSON object gives INVALID_RECORD_LINE, as unreadable
// metadata does.
const tools = require('./native_tools');

const RECORD_OPTION_NAMES = Object.freeze([
  'levelKeys',
  'messageKeys',
  'timeKeys',
  'serviceKeys',
  'service',
  'defaultLevel',
  'levels',
  'time',
  'redactMessage',
]);

const INVALID_RECORD_LINE = '[KIRVANE_NATIVE_ERROR]: invalid metadata json';

class RecordFormat {
  #format;

  constructor(options = {}) {
    if (options === null || typeof options !== 'object') {
      throw new TypeError('kirvane-native: record options must be an object');
    }
    const made = tools.createRecordFormat(JSON.stringify(options));
    if (typeof made === 'string') throw new TypeError(`kirvane-native: ${made}`);
    this.#format = made;
  }

  // The line of one record text.
  serialize(text) {
    return tools.serializeRecord(this.#format, text);
  }

  // The same line followed by "\n", as a stream of JSON lines writes it.
  serializeLine(text) {
    return tools.serializeRecord(this.#format, text, true);
  }

  // The lines of whole JSON lines in a Buffer: { output (a Buffer of
  // lines, each ending in "\n"), records, unparsed, timeReplaced,
  // consumed (bytes), stoppedAtLine (0 unless stopAtUnparsed stopped it),
  // lines (gone through, blank ones included) }.
  // A line that is no record becomes a "warn" line "unparsed line" with
  // its number and its cleaned text as metadata; lines of white space only
  // are skipped.
  serializeLines(buffer, firstLineNumber = 1, stopAtUnparsed = false) {
    const [output, records, unparsed, timeReplaced, consumed, stoppedAtLine, lines] = tools.serializeRecordLines(
      this.#format,
      buffer,
      firstLineNumber,
      stopAtUnparsed,
    );
    return { output, records, unparsed, timeReplaced, consumed, stoppedAtLine, lines };
  }

  // How many records had no readable time and got the time they were
  // processed at.
  get timeReplaced() {
    return tools.recordTimeReplaced(this.#format);
  }
}

function recordFormat(options) {
  return new RecordFormat(options);
}

// A text cleaned as any string value of the metadata is: escape sequences
// removed, redaction patterns applied, cut to the maximum length.
function cleanText(text) {
  return tools.cleanText(text);
}

module.exports = { recordFormat, RecordFormat, cleanText, INVALID_RECORD_LINE, RECORD_OPTION_NAMES };
