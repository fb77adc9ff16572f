// The ESM entry: the CommonJS entry's exports under their names. Importing
// index.js goes through the CommonJS module cache, so `import` and `require`
// share one loaded binary.
import native from './index.js';

export const {
  ping,
  fastSerialize,
  configureNative,
  fastSerializeFromJson,
  fastSerializeFromJsonDual,
} = native;
