// The swallow chords configured by the parent, and the two questions the tap
// asks of them.
//
// Threads: main thread only; chords takes no lock.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "platform/events.h"

struct Chord {
  platform::FlagWord mods = 0;
  std::set<std::int64_t> keys;
  std::set<std::int64_t> buttons;
};

extern std::vector<Chord> chords;

// Replaces chords when text is a JSON array of chord objects; otherwise
// leaves them as they are.
void setSwallow(std::string_view text);
bool modsMatch(const Chord& chord, platform::FlagWord flags);
// Asked for a key-down before the key joins heldKeys.
bool swallowsKey(std::int64_t key, platform::FlagWord flags);
bool swallowsButton(std::int64_t button, platform::FlagWord flags);
