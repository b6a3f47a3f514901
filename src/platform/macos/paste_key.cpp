#include "platform/macos/paste_key.h"

#include <optional>

#include "platform/key_codes.h"

namespace platform::macos {

std::uint16_t pasteKey(std::span<const KeyCharacters> layout) {
  std::optional<std::uint16_t> lowest;
  for (const KeyCharacters& entry : layout) {
    if (entry.characters != u"v") continue;
    if (entry.key == keys::kVK_ANSI_V) return entry.key;
    if (!lowest || entry.key < *lowest) lowest = entry.key;
  }
  return lowest.value_or(keys::kVK_ANSI_V);
}

}  // namespace platform::macos
