'use strict';
// Reads the JSON form of the Unicode Character Database into the model the
// emitters write out: case mappings, case-folding orbits, and every property
// set with the names that reach it.

const fs = require('fs');
const path = require('path');
const R = require('./ranges');

// The lookup form of a property or value name: no spaces, underscores or
// hyphens, ASCII letters lower-cased, non-ASCII characters dropped. The
// run-time normaliser does the same (plus its treatment of an "is" prefix).
function normalizeName(name) {
  return name.replace(/[ _\-]/g, '').toLowerCase().replace(/[^\x00-\x7f]/g, '');
}

function readTable(root, file) {
  const json = JSON.parse(fs.readFileSync(path.join(root, file + '.json'), 'utf8'));
  const keys = Object.keys(json);
  if (keys.length !== 1 || !Array.isArray(json[keys[0]])) {
    throw new Error(`${file}.json: expected one array, found keys ${keys.join(', ')}`);
  }
  return json[keys[0]];
}

// Groups the `range` rows of a file by the value of `field`, as sets with
// the surrogates removed (they never occur in UTF-8 text).
function rangesBy(rows, field) {
  const grouped = new Map();
  for (const row of rows) {
    const key = row[field];
    if (!grouped.has(key)) grouped.set(key, []);
    grouped.get(key).push(R.parseRange(row.range));
  }
  const sets = new Map();
  for (const [key, pairs] of grouped) sets.set(key, R.subtract(R.normalize(pairs), R.SURROGATES));
  return sets;
}

function codePoints(sequence) {
  return sequence.map(R.hex);
}

function loadLower(unicodeData, specialCasing) {
  const lower = new Map();
  for (const row of unicodeData) {
    if (row.lower) lower.set(R.hex(row.codepoint), [R.hex(row.lower)]);
  }
  let finalSigma = null;
  for (const row of specialCasing) {
    const cp = R.hex(row.codepoint);
    if (!row.lowerSequence) continue;
    if (!row.conditions) {
      const seq = codePoints(row.lowerSequence);
      if (seq.length === 1 && seq[0] === cp) lower.delete(cp);
      else lower.set(cp, seq);
    } else if (row.conditions === 'Final_Sigma') {
      if (finalSigma) throw new Error('SpecialCasing: more than one Final_Sigma entry');
      const seq = codePoints(row.lowerSequence);
      if (seq.length !== 1) throw new Error('SpecialCasing: Final_Sigma maps to a sequence');
      finalSigma = { capital: cp, small: seq[0] };
    }
  }
  if (!finalSigma) throw new Error('SpecialCasing: no Final_Sigma entry');
  return { lower, finalSigma };
}

// Orbits of simple case folding (statuses C and S): the sets of code points
// that fold to the same code point, each sorted, only those of two or more.
function loadFoldOrbits(caseFolding) {
  const byTarget = new Map();
  for (const row of caseFolding) {
    if (row.status !== 'C' && row.status !== 'S') continue;
    const target = R.hex(row.mapping);
    if (!byTarget.has(target)) byTarget.set(target, new Set([target]));
    byTarget.get(target).add(R.hex(row.codepoint));
  }
  return [...byTarget.values()].map((s) => [...s].sort((a, b) => a - b)).sort((a, b) => a[0] - b[0]);
}

function aliasNames(row) {
  return [row.shortName, row.longName, row.alternate, row.alternateShort, row.alias].filter(Boolean);
}

function valueRows(valueAliases, property) {
  const rows = valueAliases.filter((row) => row.property === property);
  if (!rows.length) throw new Error(`PropertyValueAliases: no values for ${property}`);
  return rows;
}

// Values of an enumerated property whose data file names values by their
// long name. Values without any code point in the data (the file's default
// value, or values no character has) keep an empty set.
function enumeratedValues(valueAliases, property, sets) {
  const rows = valueRows(valueAliases, property);
  const known = new Set(rows.map((row) => row.longName));
  for (const key of sets.keys()) {
    if (!known.has(key)) throw new Error(`${property}: value ${key} has data but no alias`);
  }
  return rows.map((row) => ({ names: aliasNames(row), set: sets.get(row.longName) || [] }));
}

function loadGeneralCategories(valueAliases, derivedGc) {
  const leafSets = rangesBy(derivedGc, 'category');
  const rows = valueRows(valueAliases, 'gc');
  const leaves = rows.filter((row) => row.shortName.length === 2 && row.shortName !== 'LC');
  const coverage = R.union(...leaves.map((row) => leafSets.get(row.shortName) || []));
  if (R.size(R.union(coverage, R.SURROGATES)) !== R.MAX_CODE_POINT + 1) {
    throw new Error('DerivedGeneralCategory does not cover every code point');
  }
  const membersOf = (short) => {
    if (short === 'LC') return ['Lu', 'Ll', 'Lt'];
    if (short.length === 1) return leaves.map((row) => row.shortName).filter((s) => s[0] === short);
    return [short];
  };
  const values = rows.map((row) => ({
    names: aliasNames(row),
    parts: membersOf(row.shortName),
  }));
  const unassigned = leafSets.get('Cn');
  values.push({ names: ['Any'], set: [[0, R.MAX_CODE_POINT]] });
  values.push({ names: ['ASCII'], set: [[0, 0x7f]] });
  values.push({ names: ['Assigned'], set: R.subtract(R.complement(unassigned), R.SURROGATES) });
  const leafSet = new Map(leaves.map((row) => [row.shortName, leafSets.get(row.shortName) || []]));
  return { leafSet, values };
}

function loadScripts(valueAliases, scripts, scriptExtensions) {
  const scriptSets = rangesBy(scripts, 'script');
  const rows = valueRows(valueAliases, 'sc');
  const values = enumeratedValues(valueAliases, 'sc', scriptSets).map((value, i) => ({
    ...value,
    short: rows[i].shortName,
  }));
  // Characters listed in ScriptExtensions have exactly the listed scripts;
  // every other character has its Script value alone.
  const explicitPairs = [];
  const extensionPairs = new Map();
  for (const row of scriptExtensions) {
    const range = R.parseRange(row.range);
    explicitPairs.push(range);
    for (const short of row.extension.split(/\s+/).filter(Boolean)) {
      if (!rows.some((r) => r.shortName === short)) throw new Error(`ScriptExtensions: unknown script ${short}`);
      if (!extensionPairs.has(short)) extensionPairs.set(short, []);
      extensionPairs.get(short).push(range);
    }
  }
  const explicit = R.normalize(explicitPairs);
  for (const value of values) {
    const own = R.subtract(value.set, explicit);
    const extra = R.subtract(R.normalize(extensionPairs.get(value.short) || []), R.SURROGATES);
    value.extensionSet = R.union(own, extra);
  }
  return values;
}

function versionKey(version) {
  const [major, minor] = version.split('.').map(Number);
  return major * 1000 + minor;
}

// Age values in version order with the code points assigned in exactly that
// version; values that are no version (Unassigned) come with `set: null`.
function loadAges(valueAliases, derivedAge) {
  const sets = rangesBy(derivedAge, 'unicodeVersion');
  const rows = valueRows(valueAliases, 'age');
  for (const key of sets.keys()) {
    if (!rows.some((row) => row.shortName === key)) throw new Error(`DerivedAge: version ${key} has no alias`);
  }
  const versions = rows
    .filter((row) => /^\d+\.\d+$/.test(row.shortName))
    .sort((a, b) => versionKey(a.shortName) - versionKey(b.shortName))
    .map((row) => ({ names: aliasNames(row), version: row.shortName, set: sets.get(row.shortName) || [] }));
  const others = rows
    .filter((row) => !/^\d+\.\d+$/.test(row.shortName))
    .map((row) => ({ names: aliasNames(row), version: null, set: null }));
  const newest = [...sets.keys()].sort((a, b) => versionKey(b) - versionKey(a))[0];
  return { versions, others, newest };
}

// Binary properties: every property of the files that hold them (one
// `property` per row, no value), keyed by long name.
function loadBinary(root) {
  const sources = [
    ['PropList', null],
    ['DerivedCoreProperties', 'InCB'],
    ['emoji/emoji-data', null],
    ['extracted/DerivedBinaryProperties', null],
  ];
  const sets = new Map();
  for (const [file, skip] of sources) {
    for (const [name, set] of rangesBy(readTable(root, file), 'property')) {
      if (name === skip) continue;
      sets.set(name, sets.has(name) ? R.union(sets.get(name), set) : set);
    }
  }
  return sets;
}

function loadPropertyNames(propertyAliases, binarySets) {
  const kinds = {
    gc: 'general_category',
    sc: 'script',
    scx: 'script_extensions',
    age: 'age',
    GCB: 'grapheme_cluster_break',
    WB: 'word_break',
    SB: 'sentence_break',
  };
  const properties = propertyAliases.map((row) => ({
    names: aliasNames(row),
    longName: row.longName,
    kind: kinds[row.shortName] || (binarySets.has(row.longName) ? 'binary' : 'unsupported'),
  }));
  for (const name of binarySets.keys()) {
    if (!properties.some((p) => p.longName === name)) throw new Error(`binary property ${name} has no alias`);
  }
  return properties;
}

function load(root) {
  const valueAliases = readTable(root, 'PropertyValueAliases');
  const { lower, finalSigma } = loadLower(readTable(root, 'UnicodeData'), readTable(root, 'SpecialCasing'));
  const binarySets = loadBinary(root);
  const breaks = (file, property) =>
    enumeratedValues(valueAliases, property, rangesBy(readTable(root, file), 'property'));
  return {
    lower,
    finalSigma,
    foldOrbits: loadFoldOrbits(readTable(root, 'CaseFolding')),
    binarySets,
    properties: loadPropertyNames(readTable(root, 'PropertyAliases'), binarySets),
    generalCategories: loadGeneralCategories(valueAliases, readTable(root, 'extracted/DerivedGeneralCategory')),
    scripts: loadScripts(valueAliases, readTable(root, 'Scripts'), readTable(root, 'ScriptExtensions')),
    ages: loadAges(valueAliases, readTable(root, 'DerivedAge')),
    graphemeClusterBreak: breaks('auxiliary/GraphemeBreakProperty', 'GCB'),
    wordBreak: breaks('auxiliary/WordBreakProperty', 'WB'),
    sentenceBreak: breaks('auxiliary/SentenceBreakProperty', 'SB'),
  };
}

module.exports = { load, normalizeName };
