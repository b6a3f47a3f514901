// Readers of the focused element, its text and its caret.
//
// Threads: any queue; stateless. Every reference returned is owned by the
// caller. Offsets are UTF-16 code units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/accessibility.h"

// The attribute's value; empty on any error, or when the value is absent.
platform::AxRef attribute(const platform::AxObject* element, const char* name);
// The element with keyboard focus in the frontmost application.
platform::AxRef focusedElement();
// The element's text value; an empty text is a text.
std::optional<std::u16string> fieldText(const platform::AxObject* element);
// The element's selection, when its selected-text range unwraps as a range.
std::optional<platform::AxRange> selectedRange(const platform::AxObject* element);
// The offset just after the element's selection.
std::optional<std::int64_t> caret(const platform::AxObject* element);
