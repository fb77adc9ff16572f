'use strict';
// The two-stage form of the lower-case mapping (src/unicode/tables.h):
// blocks of 2^BLOCK_BITS code points, equal blocks shared, each entry an
// index into a list of deltas or the mark of a one-to-many mapping.

const BLOCK_BITS = 6;
const SPECIAL_MARK = 0xff;

// `deltaOf(cp)` is the delta of a one-to-one mapping (0: none), `special`
// the set of code points with a one-to-many mapping.
function buildTwoStage(deltaOf, special, limit) {
  const size = 1 << BLOCK_BITS;
  const deltas = [0];
  const deltaIndex = new Map([[0, 0]]);
  const blocks = [];
  const blockIds = new Map();
  const index = [];
  for (let base = 0; base <= limit; base += size) {
    const block = [];
    for (let cp = base; cp < base + size; cp++) {
      if (special.has(cp)) {
        block.push(SPECIAL_MARK);
        continue;
      }
      const delta = deltaOf(cp);
      if (!deltaIndex.has(delta)) {
        deltaIndex.set(delta, deltas.length);
        deltas.push(delta);
      }
      block.push(deltaIndex.get(delta));
    }
    const key = block.join(',');
    if (!blockIds.has(key)) {
      blockIds.set(key, blocks.length);
      blocks.push(block);
    }
    index.push(blockIds.get(key));
  }
  if (deltas.length >= SPECIAL_MARK) throw new Error('too many lower-case deltas for one byte');
  if (blocks.length > 0x100) throw new Error('too many lower-case blocks for one byte');
  return { index, blocks: [].concat(...blocks), deltas };
}

module.exports = { BLOCK_BITS, SPECIAL_MARK, buildTwoStage };
