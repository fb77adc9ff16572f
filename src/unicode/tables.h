// The tables generated from the Unicode Character Database by
// tools/unicode/generate.js (tables_case.cpp, tables_properties.cpp).
// Internal to the unicode layer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "unicode/unicode.h"

namespace kirvane::unicode::tables {

// How a run maps the code points it covers.
enum class RunKind : std::uint8_t {
  shift,        // every code point c maps to c + delta
  shift_even,   // c at an even offset from `first` maps to c + delta; the
                // others are not mapped
  pair_toggle,  // c at an even offset maps to c + 1, the others to c - 1
};

// A stretch of a one-to-one mapping (the case-folding permutation). Runs of
// one table are sorted and cover disjoint intervals.
struct MappingRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  RunKind kind;
  // The size of the orbit of every code point in the run (the number of
  // code points that fold together).
  std::uint8_t orbit_size;
};

// A lower-case mapping to more than one code point.
struct SpecialLower {
  char32_t code_point;
  std::string_view utf8;
};

// Simple lower-case mappings, the one-to-one unconditional special casings
// included, as a two-stage table: kLowerBlockIndex[c >> kLowerBlockBits]
// picks a block of kLowerBlocks, whose entry for c is an index into
// kLowerDeltas (the lower case is c + delta) or kSpecialLowerMark. Code
// points past the end of kLowerBlockIndex map to themselves.
inline constexpr unsigned kLowerBlockBits = 6;
inline constexpr std::uint8_t kSpecialLowerMark = 0xFF;
extern const std::span<const std::uint8_t> kLowerBlockIndex;
extern const std::span<const std::uint8_t> kLowerBlocks;
extern const std::span<const std::int32_t> kLowerDeltas;
// One-to-many unconditional lower-case mappings (marked kSpecialLowerMark
// above), sorted by code point.
extern const std::span<const SpecialLower> kSpecialLowers;
// The capital letter that the Final_Sigma context turns into another small
// letter than its ordinary lower case.
extern const char32_t kFinalSigmaCapital;
extern const char32_t kFinalSigmaSmall;

// Simple case folding as a permutation: each code point of an orbit maps to
// the next larger member, the largest to the smallest.
extern const std::span<const MappingRun> kCaseOrbitRuns;

// ---- property sets --------------------------------------------------------

// A slice of kRangePool.
struct RangeSlice {
  std::uint32_t offset;
  std::uint32_t count;
};

// A set of code points: the union of `part_count` slices of kSetParts from
// `first_part` on (none: the property value has no data).
struct ValueSet {
  std::uint16_t first_part;
  std::uint16_t part_count;
};

enum class PropertyKind : std::uint8_t {
  binary,
  general_category,
  script,
  script_extensions,
  age,
  grapheme_cluster_break,
  word_break,
  sentence_break,
  unsupported,  // a real property without a table here
};

// Every name and alias of every property, normalised, sorted by name.
struct PropertyName {
  std::string_view name;
  PropertyKind kind;
  std::uint16_t set;  // binary properties: index into kValueSets
};

// A normalised name or alias of a property value, sorted by name within
// its table.
struct ValueName {
  std::string_view name;
  std::uint16_t set;  // index into kValueSets
};

// Script values reach two sets: Script and Script_Extensions.
struct ScriptName {
  std::string_view name;
  std::uint16_t script_set;
  std::uint16_t extension_set;
};

extern const std::span<const CodePointRange> kRangePool;
extern const std::span<const RangeSlice> kSetParts;
extern const std::span<const ValueSet> kValueSets;

extern const std::span<const PropertyName> kPropertyNames;
// General categories with their aliases, and Any, ASCII, Assigned.
extern const std::span<const ValueName> kGeneralCategoryNames;
extern const std::span<const ScriptName> kScriptNames;
// Age values; each set holds the code points assigned in that version or
// an earlier one.
extern const std::span<const ValueName> kAgeNames;
extern const std::span<const ValueName> kGraphemeClusterBreakNames;
extern const std::span<const ValueName> kWordBreakNames;
extern const std::span<const ValueName> kSentenceBreakNames;

// Sets the text services use directly, sorted and non-overlapping.
extern const std::span<const CodePointRange> kPerlWord;
extern const std::span<const CodePointRange> kPerlDigit;
extern const std::span<const CodePointRange> kWhiteSpace;
extern const std::span<const CodePointRange> kCased;
extern const std::span<const CodePointRange> kCaseIgnorable;

}  // namespace kirvane::unicode::tables
