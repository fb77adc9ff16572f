// Types of the ESM form of `kirvane-native/config`.
export * from './config.js';
