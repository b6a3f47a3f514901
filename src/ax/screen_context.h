// The screen context snapshot: the frontmost application, its focused window's
// title and the focused field's text around the caret, each cut to size.
//
// Threads: the context queue; keeps no state between calls, takes no lock.
// Lengths and limits are UTF-16 code units; a secure field is never read.
#pragma once

#include <optional>

#include "ax/text_clip.h"
#include "platform/accessibility.h"
#include "platform/json.h"

// The snapshot as a JSON object; a key whose value is not available is left
// out.
platform::Json screenContext();

// The element's text around its selection, when it has both a text value and a
// selected-text range.
std::optional<FieldContext> fieldContext(const platform::AxObject* element);
