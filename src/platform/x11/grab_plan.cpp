#include "platform/x11/grab_plan.h"

#include <algorithm>
#include <optional>

#include "platform/linux_desktop/key_table.h"

namespace platform::x11 {

using linux_desktop::xButtonFor;
using linux_desktop::xKeycodeFor;

namespace {

// X's fixed modifier bits.
constexpr unsigned kXShift = 1u << 0;
constexpr unsigned kXLock = 1u << 1;
constexpr unsigned kXControl = 1u << 2;

constexpr FlagWord kShift = 0x20000;
constexpr FlagWord kControl = 0x40000;
constexpr FlagWord kOption = 0x80000;
constexpr FlagWord kCommand = 0x100000;

// Protocol codes of modifier keys: they reach the applications as modifier
// changes, never as presses a chord can name.
bool isModifierKey(std::int64_t key) {
  return key >= 54 && key <= 63;
}

// The X mask for a chord's modifiers; none when the chord can never match.
std::optional<unsigned> xModifiers(FlagWord mods, const ModifierMasks& masks) {
  if ((mods & ~(kShift | kControl | kOption | kCommand)) != 0) return std::nullopt;
  unsigned x = 0;
  if ((mods & kShift) != 0) x |= kXShift;
  if ((mods & kControl) != 0) x |= kXControl;
  if ((mods & kOption) != 0) {
    if (masks.option == 0) return std::nullopt;
    x |= masks.option;
  }
  if ((mods & kCommand) != 0) {
    if (masks.command == 0) return std::nullopt;
    x |= masks.command;
  }
  return x;
}

std::optional<int> xKeycodeOf(std::int64_t key) {
  if (key < 0 || key > 0xFFFF || isModifierKey(key)) return std::nullopt;
  return xKeycodeFor(static_cast<std::uint16_t>(key));
}

// The X keycodes of a chord's keys; none when one of them has none.
std::optional<std::vector<int>> xKeycodesOf(const SwallowChord& chord) {
  std::vector<int> keycodes;
  for (const std::int64_t key : chord.keys) {
    const auto keycode = xKeycodeOf(key);
    if (!keycode) return std::nullopt;
    keycodes.push_back(*keycode);
  }
  return keycodes;
}

unsigned withoutIgnored(unsigned state, const ModifierMasks& masks) {
  // Only the eight modifier bits take part; the rest of the state is
  // buttons and the keyboard group.
  return state & 0xFFu & ~(kXLock | masks.numLock);
}

}  // namespace

std::vector<Claim> claimsFor(const std::vector<SwallowChord>& chords, const ModifierMasks& masks) {
  std::vector<Claim> claims;
  const auto add = [&](Claim claim) {
    if (std::find(claims.begin(), claims.end(), claim) == claims.end()) claims.push_back(claim);
  };
  for (const SwallowChord& chord : chords) {
    const auto modifiers = xModifiers(chord.mods, masks);
    const auto keycodes = xKeycodesOf(chord);
    if (!modifiers || !keycodes) continue;
    if (chord.buttons.empty()) {
      for (const int keycode : *keycodes) add({ClaimKind::key, keycode, *modifiers});
      continue;
    }
    for (const std::int64_t button : chord.buttons) {
      if (const auto xButton = xButtonFor(button)) add({ClaimKind::button, *xButton, *modifiers});
    }
  }
  return claims;
}

std::vector<unsigned> ignoredCombinations(const ModifierMasks& masks) {
  if (masks.numLock == 0 || masks.numLock == kXLock) return {0, kXLock};
  return {0, kXLock, masks.numLock, kXLock | masks.numLock};
}

bool swallowsClaimedPress(const std::vector<SwallowChord>& chords, const ModifierMasks& masks,
                          ClaimKind kind, int code, unsigned state,
                          const std::function<bool(int xKeycode)>& isKeyDown) {
  const unsigned down = withoutIgnored(state, masks);
  for (const SwallowChord& chord : chords) {
    if ((kind == ClaimKind::button) == chord.buttons.empty()) continue;
    const auto modifiers = xModifiers(chord.mods, masks);
    const auto keycodes = xKeycodesOf(chord);
    if (!modifiers || !keycodes || *modifiers != down) continue;
    if (kind == ClaimKind::button) {
      const bool named =
          std::any_of(chord.buttons.begin(), chord.buttons.end(),
                      [&](std::int64_t button) { return xButtonFor(button) == code; });
      if (named && std::all_of(keycodes->begin(), keycodes->end(), isKeyDown)) return true;
      continue;
    }
    if (std::find(keycodes->begin(), keycodes->end(), code) == keycodes->end()) continue;
    if (std::all_of(keycodes->begin(), keycodes->end(),
                    [&](int keycode) { return keycode == code || isKeyDown(keycode); })) {
      return true;
    }
  }
  return false;
}

}  // namespace platform::x11
