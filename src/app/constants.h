// Constants fixed at start-up and never changed.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "platform/events.h"
#include "platform/key_codes.h"

inline constexpr platform::FlagWord kFlagShift = 0x20000;
inline constexpr platform::FlagWord kFlagControl = 0x40000;
inline constexpr platform::FlagWord kFlagOption = 0x80000;
inline constexpr platform::FlagWord kFlagCommand = 0x100000;
inline constexpr platform::FlagWord kFlagFn = 0x800000;
inline constexpr platform::FlagWord modifierMask =
    kFlagShift | kFlagControl | kFlagOption | kFlagCommand | kFlagFn;

// Accessibility queries wait no longer than this for an application's answer,
// and no longer than the shorter one on the elements that a snapshot or a
// watch uses.
inline constexpr double globalMessagingTimeout = 0.25;
inline constexpr double elementMessagingTimeout = 0.1;

inline constexpr double watchSeconds = 60.0;
inline constexpr double idleSeconds = 3.0;
inline constexpr std::chrono::milliseconds watchEvery{400};
inline constexpr double watchDelay = 0.3;

inline constexpr std::int64_t contextBefore = 500;
inline constexpr std::int64_t contextSelected = 500;
inline constexpr std::int64_t contextAfter = 200;
inline constexpr std::int64_t contextTitle = 200;

// The event types the tap listens to, and the mask built from them.
inline constexpr std::array<platform::EventType, 5> types = {
    platform::kEventKeyDown, platform::kEventKeyUp, platform::kEventFlagsChanged,
    platform::kEventOtherMouseDown, platform::kEventOtherMouseUp};

constexpr std::uint64_t maskOf(const std::array<platform::EventType, 5>& eventTypes) {
  std::uint64_t bits = 0;
  for (const platform::EventType type : eventTypes) {
    if (type <= 63) bits |= std::uint64_t{1} << type;
  }
  return bits;
}
inline constexpr std::uint64_t mask = maskOf(types);
