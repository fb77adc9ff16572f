import { parentPort } from 'node:worker_threads';
import { fastSerialize } from 'kirvane-native';

parentPort.postMessage(fastSerialize('info', 'm', 0, 's', { password: 'x' }));
