// Types of `kirvane-native/record`: log records that another logger wrote as
// JSON objects, turned into our lines with the installed configuration.

/** Which fields of a record are the line's own, and how they are read. */
export interface RecordOptions {
  /** Tried in order; the first holding a string or a number is the level. Default ["level"]. */
  levelKeys?: string[];
  /** Tried in order; the first holding a string is the message. Default ["msg", "message"]. */
  messageKeys?: string[];
  /** Tried in order; the first holding a readable time is the timestamp. Default ["time", "timestamp"]. */
  timeKeys?: string[];
  /** Tried in order; the first holding a string is the service. Default ["service"]. */
  serviceKeys?: string[];
  /** The service of a record that names none. Default "unknown". */
  service?: string;
  /** The level of a record without one. Default "info". */
  defaultLevel?: string;
  /**
   * Labels of numeric levels, by their decimal text; replaces the default
   * { 10: trace, 20: debug, 30: info, 40: warn, 50: error, 60: fatal }.
   * A number not listed is written as its decimal text.
   */
  levels?: Record<string, string>;
  /**
   * How a time is read: "any" (default: a number as epoch milliseconds, a
   * string as an RFC 3339 date-time), "epochMillis" or "rfc3339". A record
   * without a readable time gets the time it was processed at, and is counted.
   */
  time?: 'any' | 'epochMillis' | 'rfc3339';
  /**
   * Clean the message as any string value is (escape sequences removed,
   * redaction patterns applied, cut to maxStringLength). Default false, so
   * lines equal those of fastSerializeFromJson.
   */
  redactMessage?: boolean;
}

export interface RecordLines {
  /** The lines, each ending in "\n". */
  output: Buffer;
  records: number;
  /** Lines that were no JSON object, written as "unparsed line" records. */
  unparsed: number;
  timeReplaced: number;
  /** Bytes of the input gone through. */
  consumed: number;
  /** With stopAtUnparsed, the number of the line that stopped the run, else 0. */
  stoppedAtLine: number;
  /** Lines gone through, blank ones included. */
  lines: number;
}

/**
 * A record format, made once from its options. Every field of a record not
 * taken as a line field is metadata, masked and limited as
 * fastSerializeFromJson does it. A field named "level", "message",
 * "service" or "timestamp" that is not taken (a "message" beside a taken
 * "msg", a "timestamp" that is no readable time) is kept under
 * "record.<name>", or "record.record.<name>" when that key is taken too.
 */
export class RecordFormat {
  /** Throws a TypeError naming an unknown option or a value of the wrong type. */
  constructor(options?: RecordOptions);
  /** The line of one record; INVALID_RECORD_LINE when the text is no JSON object. */
  serialize(text: string): string;
  /** The same line followed by "\n", ready for a stream of JSON lines. */
  serializeLine(text: string): string;
  /**
   * The lines of whole JSON lines. A line that is no JSON object is never
   * copied: it becomes a "warn" line with the message "unparsed line" and the
   * metadata { line: its number, text: the line cleaned as any string value }.
   */
  serializeLines(buffer: Buffer, firstLineNumber?: number, stopAtUnparsed?: boolean): RecordLines;
  /** Records so far that had no readable time. */
  readonly timeReplaced: number;
}

export function recordFormat(options?: RecordOptions): RecordFormat;

/** A text cleaned as any string value of the metadata is. */
export function cleanText(text: string): string;

/** "[KIRVANE_NATIVE_ERROR]: invalid metadata json", the line of a record that is no JSON object. */
export const INVALID_RECORD_LINE: string;

/** The keys of RecordOptions. */
export const RECORD_OPTION_NAMES: readonly string[];
