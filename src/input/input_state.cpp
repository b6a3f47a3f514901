#include "input/input_state.h"

std::set<std::int64_t> heldKeys;
std::set<std::int64_t> swallowedKeys;
std::set<std::int64_t> swallowedButtons;
platform::TapPort* tap = nullptr;
