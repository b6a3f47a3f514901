// Reading the text a rich editor shows: the texts of the elements that a
// web editor embeds (U+FFFC) and of the paragraphs that LibreOffice lays
// side by side under its document, around the selection only, each level of
// the tree in one batch of calls.
//
// Threads: the backend thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/accessibility.h"
#include "platform/atspi/backend.h"

namespace platform::atspi {

struct RichText {
  std::string text;   // UTF-8
  AxRange selection;  // UTF-16 units in text
};

// The element's own first selection and caret, read with its text.
struct OwnBounds {
  std::optional<std::pair<std::int32_t, std::int32_t>> selection;
  std::optional<std::int32_t> caret;
};

// The text element shows, when it embeds elements (its text, read as
// ownText, holds U+FFFC) or is a paragraph among its document's; nothing
// otherwise, or when the reads fail. role is element's; its bounds are asked
// where they were not read with ownText.
std::optional<RichText> readRich(AtspiAccessible* element, AtspiRole role,
                                 const std::string& ownText, const std::optional<OwnBounds>& bounds,
                                 Clock::time_point deadline);

}  // namespace platform::atspi
