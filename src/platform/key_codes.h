// Virtual key codes the core names, in the protocol's numbering (that of the
// macOS virtual keyboard).
//
// They live in a namespace of their own: the macOS SDK declares the same names
// at global scope, and a unit that sees both must still compile. The macOS
// backend checks that its platform's values agree.
#pragma once

#include <cstdint>

namespace platform::keys {

inline constexpr std::uint16_t kVK_ANSI_V = 9;
inline constexpr std::uint16_t kVK_Return = 36;
inline constexpr std::uint16_t kVK_ANSI_KeypadEnter = 76;

}  // namespace platform::keys
