'use strict';
// Compresses a one-to-one code point mapping into runs that cover disjoint
// intervals, in the forms the C++ side applies (src/unicode/tables.h):
//   shift       every code point of the run maps to c + delta;
//   shift_even  code points at an even offset from `first` map to c + delta,
//               the others are not mapped;
//   pair_toggle code points at an even offset map to c + 1, the others to
//               c - 1 (upper and lower letters alternating).
// `group` (optional) gives a value that must be equal across a run.

function compress(mapping, group = () => 0) {
  const entries = [...mapping.entries()].sort((a, b) => a[0] - b[0]);
  const runs = [];
  let i = 0;
  while (i < entries.length) {
    const [first, target] = entries[i];
    const delta = target - first;
    const g = group(first);
    const fits = (j, expectedCp, expectedDelta) =>
      j < entries.length &&
      entries[j][0] === expectedCp &&
      entries[j][1] - entries[j][0] === expectedDelta &&
      group(entries[j][0]) === g;
    const measure = (step, deltaAt) => {
      let n = 1;
      while (fits(i + n, first + n * step, deltaAt(n))) n++;
      return n;
    };
    const shift = measure(1, () => delta);
    const even = measure(2, () => delta);
    const toggle = delta === 1 ? measure(1, (n) => (n % 2 ? -1 : 1)) : 0;
    let run;
    if (toggle >= 4 && toggle >= shift && toggle >= even) {
      const n = toggle - (toggle % 2);
      run = { first, last: first + n - 1, delta: 1, kind: 'pair_toggle', count: n };
    } else if (even > shift) {
      run = { first, last: first + 2 * (even - 1), delta, kind: 'shift_even', count: even };
    } else {
      run = { first, last: first + shift - 1, delta, kind: 'shift', count: shift };
    }
    run.group = g;
    runs.push(run);
    i += run.count;
  }
  return runs;
}

function apply(run, cp) {
  const offset = cp - run.first;
  if (cp < run.first || cp > run.last) return null;
  if (run.kind === 'shift') return cp + run.delta;
  if (run.kind === 'shift_even') return offset % 2 ? null : cp + run.delta;
  return offset % 2 ? cp - 1 : cp + 1;
}

// Checks that the runs reproduce `mapping` exactly and map nothing else.
function verify(runs, mapping) {
  let covered = 0;
  for (let r = 0; r < runs.length; r++) {
    const run = runs[r];
    if (r > 0 && runs[r - 1].last >= run.first) throw new Error('runs overlap');
    for (let cp = run.first; cp <= run.last; cp++) {
      const mapped = apply(run, cp);
      if (mapped === null) {
        if (mapping.has(cp)) throw new Error(`runs miss U+${cp.toString(16)}`);
        continue;
      }
      if (mapping.get(cp) !== mapped) throw new Error(`runs map U+${cp.toString(16)} wrongly`);
      covered++;
    }
  }
  if (covered !== mapping.size) throw new Error('runs do not cover the mapping');
}

module.exports = { compress, verify };
