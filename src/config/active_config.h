// The compiled process-wide configuration, how it is published, and the view
// of it that one serializer call borrows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "config/compiled_mask_rule.h"
#include "config/config_records.h"
#include "regex/byte_screen.h"
#include "regex/pattern_set.h"
#include "regex/regex.h"

namespace kirvane::config {

// Lower-cased sensitive names. Every member is tested against a key, so the
// set's order and hashing carry no meaning.
using SensitiveKeySet = std::unordered_set<std::string>;

// The parsed document whole (sensitiveFields, redactPatterns, maskingRules,
// maxDepth, maxStringLength, sanitize as inherited members) plus what was
// compiled from it. Immutable once published and never freed.
struct ActiveConfig : FastSerializeConfig {
  std::vector<regex::Regex> compiledRedactPatterns;  // one per redactPatterns entry
  regex::PatternSet redactPatternSet;                // over compiledRedactPatterns
  regex::ByteScreen redactScreen;                    // over compiledRedactPatterns
  std::vector<CompiledMaskRule> compiledRules;       // one per maskingRules entry
  std::string sourceText;                            // the text that produced it
  SensitiveKeySet sensitiveKeys;                     // sensitiveFields, lower-cased
};

// The record used until a configuration is installed: empty lists, set and
// source, and every scalar zero (maxDepth 0, maxStringLength 0, sanitize
// false).
ActiveConfig make_builtin_config();

// What one serializer call works with, borrowed for the length of the call:
// `config` for maxDepth, maxStringLength and sanitize; the other three are
// the sensitive names, redaction patterns and masking rules in force, which
// are the record's own or, in the raw view, empty.
struct ConfigView {
  const ActiveConfig* config;
  const SensitiveKeySet* sensitiveKeys;
  std::span<const regex::Regex> redactPatterns;
  std::span<const CompiledMaskRule> rules;
  // Tells which of redactPatterns may match a text; null when there are none.
  const regex::PatternSet* redactPatternSet = nullptr;
  // A first look at short texts for a few patterns; null when there are none.
  const regex::ByteScreen* redactScreen = nullptr;
};

// The full view of `config`.
ConfigView view_of(const ActiveConfig& config);

// The view of the installed record, or else of the built-in one. Costs one
// or two acquire loads; never locks, copies or fails.
ConfigView read_active_config();

// The same record as `view` with no sensitive names, redaction patterns or
// rules. The empty set is one process-wide value made on first use.
ConfigView raw_view_of(const ConfigView& view);

// Publishes `config` if no record is installed yet and reports whether this
// call did; otherwise the record is dropped unused.
bool install_config(ActiveConfig config);

// Whether `config` is the installed record (else it is the built-in one).
bool is_installed(const ActiveConfig& config) noexcept;

// The installed record's sourceText, if a record is installed.
std::optional<std::string_view> installed_source_text();

}  // namespace kirvane::config
