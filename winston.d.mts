// Types of the ESM form of `kirvane-native/winston`.
export * from './winston.js';
