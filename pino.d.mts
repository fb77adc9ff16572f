// Types of the ESM form of `kirvane-native/pino`.
export * from './pino.js';
export { default } from './pino.js';
