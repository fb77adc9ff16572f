'use strict';
// Sets of code points as sorted, non-overlapping, non-adjacent arrays of
// inclusive [first, last] pairs.

const MAX_CODE_POINT = 0x10ffff;
const SURROGATES = [[0xd800, 0xdfff]];

function normalize(pairs) {
  const sorted = pairs.map(([a, b]) => [a, b]).sort((x, y) => x[0] - y[0] || x[1] - y[1]);
  const out = [];
  for (const [a, b] of sorted) {
    const last = out[out.length - 1];
    if (last && a <= last[1] + 1) {
      if (b > last[1]) last[1] = b;
    } else {
      out.push([a, b]);
    }
  }
  return out;
}

function union(...sets) {
  return normalize([].concat(...sets));
}

function complement(set) {
  const out = [];
  let next = 0;
  for (const [a, b] of set) {
    if (a > next) out.push([next, a - 1]);
    next = b + 1;
  }
  if (next <= MAX_CODE_POINT) out.push([next, MAX_CODE_POINT]);
  return out;
}

function subtract(set, removed) {
  return intersect(set, complement(removed));
}

function intersect(x, y) {
  const out = [];
  let i = 0;
  let j = 0;
  while (i < x.length && j < y.length) {
    const a = Math.max(x[i][0], y[j][0]);
    const b = Math.min(x[i][1], y[j][1]);
    if (a <= b) out.push([a, b]);
    if (x[i][1] < y[j][1]) i++;
    else j++;
  }
  return out;
}

function size(set) {
  return set.reduce((n, [a, b]) => n + (b - a + 1), 0);
}

function hex(n) {
  return parseInt(n, 16);
}

// A `range` field of the JSON files: ["0041"] or ["0041", "005A"].
function parseRange(range) {
  const first = hex(range[0]);
  const last = range.length > 1 ? hex(range[1]) : first;
  return [first, last];
}

module.exports = {
  MAX_CODE_POINT,
  SURROGATES,
  normalize,
  union,
  complement,
  subtract,
  intersect,
  size,
  hex,
  parseRange,
};
