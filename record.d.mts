// Types of the ESM form of `kirvane-native/record`.
export * from './record.js';
