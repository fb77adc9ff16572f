'use strict';

// The native module's own exports object: ping, fastSerialize,
// configureNative, fastSerializeFromJson and fastSerializeFromJsonDual.
module.exports = require('./build/Release/kirvane_native.node');
