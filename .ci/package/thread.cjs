'use strict';
const { parentPort } = require('node:worker_threads');
const { fastSerialize } = require('kirvane-native');

parentPort.postMessage(fastSerialize('info', 'm', 0, 's', { password: 'x' }));
