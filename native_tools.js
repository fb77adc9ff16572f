'use strict';
// The native tools beside the five main exports: the configuration check
// and the record path. They come from the same binary as the main entry,
// loaded a second time onto an exports object that carries a marker (see
// src/lib.cpp), so they see the configuration installed there and the main
// exports keep exactly their five functions. Loaded once per JavaScript
// thread; the module cache keeps it.
const { file } = require('./binary');

const tools = { kirvaneNativeConfigTools: true };
process.dlopen({ exports: tools }, file);

module.exports = tools;
