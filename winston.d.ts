// Types of `kirvane-native/winston`: a winston format writing our line.

export interface KirvaneFormatOptions {
  /** The line's service when the info has no string `service`; default "unknown". */
  service?: string;
  /** Clean the message as any string value is; default false. */
  redactMessage?: boolean;
}

/** A format as winston's `combine()` and `createLogger()` take it. */
export class KirvaneFormat {
  constructor(options?: KirvaneFormatOptions);
  options: KirvaneFormatOptions;
  transform(info: Record<string | symbol, unknown>): Record<string | symbol, unknown>;
}

export function kirvaneFormat(options?: KirvaneFormatOptions): KirvaneFormat;
