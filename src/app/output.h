// The output channel: every message line to the parent goes through emit.
//
// Threads: any. outLock is the innermost lock: nothing but encoding and the
// write happens while it is held.
#pragma once

#include <string>
#include <string_view>

#include "platform/json.h"

// Writes line and a line feed to standard output as one whole write, under
// outLock; returns once the parent can read it.
void emit(std::string_view line);

// Compact JSON text of value, or "null" when it cannot be written (text that
// is not valid UTF-8).
std::string json(const platform::Json& value);
