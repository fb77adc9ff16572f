/** Answers "pong"; a cheap check that the add-on is loaded. */
export function ping(): 'pong';

/**
 * One log line of compact JSON with sorted keys. `metadata` is walked as a
 * live value: limited in depth and size, masked and sanitised.
 */
export function fastSerialize(
  level: string,
  message: string,
  timestamp: number,
  service: string,
  metadata?: unknown,
): string;

/**
 * Installs the process-wide configuration (a JSON text). The first document
 * that parses and compiles wins; later calls answer whether their text is
 * byte for byte the installed one.
 */
export function configureNative(configJson: string): boolean;

/**
 * Like fastSerialize, with the metadata given as JSON text. Unreadable
 * metadata yields "[KIRVANE_NATIVE_ERROR]: invalid metadata json".
 */
export function fastSerializeFromJson(
  level: string,
  message: string,
  timestamp: number,
  service: string,
  metadataJson: string,
): string;

/** The masked line and the unmasked raw line of one entry. */
export function fastSerializeFromJsonDual(
  level: string,
  message: string,
  timestamp: number,
  service: string,
  metadataJson: string,
): { masked: string; raw: string };
