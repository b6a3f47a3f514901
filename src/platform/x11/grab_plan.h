// Which keys and buttons to claim from the applications with passive grabs
// for a chord list, and whether a claimed press is swallowed. Pure functions;
// any thread.
//
// X matches a passive grab on one key or button with an exact modifier mask,
// so every key of a chord is claimed with the chord's modifiers, once for each
// combination of the lock bits that the chord rules ignore. Whether the chord
// is complete (its other keys held) is decided when a claimed press arrives.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/events.h"

namespace platform::x11 {

// The X modifier bits of the modifiers that have no fixed bit of their own;
// zero where the keyboard has no such modifier.
struct ModifierMasks {
  unsigned option = 0;
  unsigned command = 0;
  unsigned numLock = 0;
  bool operator==(const ModifierMasks&) const = default;
};

enum class ClaimKind : std::uint8_t { key, button };

struct Claim {
  ClaimKind kind = ClaimKind::key;
  int code = 0;            // X keycode or X button
  unsigned modifiers = 0;  // X modifier mask, without the ignored lock bits
  bool operator==(const Claim&) const = default;
};

// The claims for a chord list, each once. A chord that can never match (a
// modifier the keyboard lacks, Fn, bits outside the modifiers, a modifier key
// among its keys, a key or button X cannot produce) claims nothing.
std::vector<Claim> claimsFor(const std::vector<SwallowChord>& chords, const ModifierMasks& masks);
// The lock-bit combinations each claim is grabbed with.
std::vector<unsigned> ignoredCombinations(const ModifierMasks& masks);

// Whether a press that activated a claim completes a chord: the modifiers
// match exactly (lock bits aside) and every other key of the chord is held.
bool swallowsClaimedPress(const std::vector<SwallowChord>& chords, const ModifierMasks& masks,
                          ClaimKind kind, int code, unsigned state,
                          const std::function<bool(int xKeycode)>& isKeyDown);

}  // namespace platform::x11
