// Which key pastes in the user's keyboard layout: the choice itself, apart
// from reading the layout, so that it needs nothing of the system.
//
// Threads: any; it reads only its argument.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::macos {

// What one key types while Command alone is held, in UTF-16 as the layout
// gives it (empty when it types nothing).
struct KeyCharacters {
  std::uint16_t key = 0;
  std::u16string characters;
};

// The key that types "v" with Command in this layout, so that applications
// read the keystroke as Command+V: the V position when it does (any
// QWERTY-like layout), else the lowest such key, and the V position when no
// key does.
std::uint16_t pasteKey(std::span<const KeyCharacters> layout);

}  // namespace platform::macos
