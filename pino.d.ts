// Types of `kirvane-native/pino`: pino's lines turned into our lines.
import type { EventEmitter } from 'node:events';
import type { Writable } from 'node:stream';
import type { KirvaneConfig } from './index.js';
import type { RecordOptions } from './record.js';

export interface KirvaneDestinationOptions extends RecordOptions {
  /**
   * Where our lines go: a stream (anything with `write`), or a file
   * descriptor or path opened with pino's own destination. Default 1 (stdout).
   */
  dest?: number | string | { write(text: string): unknown };
  /** Whether a file destination writes synchronously; default true (false in a transport). */
  sync?: boolean;
  /** Passed on to pino's file destination. */
  minLength?: number;
  maxLength?: number;
  mkdir?: boolean;
  append?: boolean;
  fsync?: boolean;
  /**
   * A configuration to install first, through `configure` of
   * `kirvane-native/config` (the same text again is fine). Worker threads,
   * pino's transport worker among them, share the configuration installed
   * in the process, so this is needed only where nothing else installs one.
   */
  config?: KirvaneConfig | string;
}

/** A pino destination: each line pino writes becomes our line. */
export class KirvaneDestination extends EventEmitter {
  constructor(options?: KirvaneDestinationOptions);
  write(chunk: string): boolean;
  flush(callback?: (error?: Error) => void): void;
  flushSync(): void;
  end(): void;
  destroy(): void;
  reopen(file?: string): void;
  /** Records that had no readable time and got the time of processing. */
  readonly timeReplaced: number;
}

export function kirvaneDestination(options?: KirvaneDestinationOptions): KirvaneDestination;

/** The transport target: `pino.transport({ target: 'kirvane-native/pino', options })`. */
export function kirvaneTransport(options?: KirvaneDestinationOptions): Promise<Writable>;
export default kirvaneTransport;
