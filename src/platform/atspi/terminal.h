// Whether the application in front is a terminal emulator, which takes
// Control+Shift+V for a paste: Control+V reaches its program as a control
// character.
//
// Threads: isTerminalClass on any thread (pure); frontIsTerminal on any
// thread, its work on the backend thread, bounded in time.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace platform::atspi {

// Window classes (either part of WM_CLASS, compared without case) of the
// terminal emulators Debian ships.
inline constexpr std::array<std::string_view, 22> kTerminalClasses = {
    "xterm",          "uxterm",
    "gnome-terminal", "gnome-terminal-server",
    "konsole",        "xfce4-terminal",
    "mate-terminal",  "lxterminal",
    "qterminal",      "terminator",
    "tilix",          "alacritty",
    "kitty",          "foot",
    "urxvt",          "rxvt",
    "sakura",         "terminology",
    "guake",          "tilda",
    "yakuake",        "kgx"};

inline bool isTerminalClass(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kTerminalClasses.begin(), kTerminalClasses.end(), lower) !=
         kTerminalClasses.end();
}

// The front window's class is a terminal's, or its focused element has the
// role "terminal". False when neither can be read within the time.
bool frontIsTerminal();

}  // namespace platform::atspi
