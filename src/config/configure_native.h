// Installing the process-wide configuration from its JSON text.
#pragma once

#include <string_view>

#include "config/active_config.h"
#include "config/config_error.h"
#include "config/read_config_document.h"

namespace kirvane::config {

// Parses `text`, compiles its redaction patterns and masking rules, and
// lower-cases its sensitive names: the complete record, or the first reason
// it cannot be built. Touches no process-wide state.
ConfigResult<ActiveConfig> build_active_config(std::string_view text);
// The same, keeping what the reader noted about the text (unknown keys, the
// offsets of the patterns).
ConfigResult<ActiveConfig> build_active_config(std::string_view text, DocumentNotes& notes);

// The first call whose text builds installs it for the life of the process
// and answers true. Once a record is installed, a call answers whether its
// text is byte for byte the installed one, without parsing it. A call that
// fails to build answers false and leaves no trace.
bool configure_native(std::string_view text);

}  // namespace kirvane::config
