// A CommonJS TypeScript consumer: the same types through require.
import kirvane = require('kirvane-native');

const config: kirvane.KirvaneConfig = { sensitiveFields: ['password'], maxDepth: 4 };
const installed: boolean = kirvane.configureNative(JSON.stringify(config));
const line: string = kirvane.fastSerializeFromJson('info', 'm', 0, 's', '{}');

export = { installed, line };
