// What a parent sees of "paste" and "enter" while the user holds modifiers
// or changes one meanwhile: the keystroke's own key with its own modifiers,
// and the user's modifier changes as the user made them. The lines are the
// same on every Linux backend, so the X11 desktop tests and the kernel-input
// machine tests share these cases and only press the keys their own way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace keystroke_reports {

// The left-hand keys.
enum class Modifier : std::uint8_t { shift, control, alt };

struct Case {
  const char* name;            // a test name's part: letters only
  const char* command;         // "paste" or "enter"
  std::vector<Modifier> held;  // pressed before the command, let go of after it
  // Changed while the keystroke is typed: pressed, or let go of when held.
  std::optional<Modifier> during;
};

// A failing case is named by its name alone.
inline void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

inline std::string pressLine(Modifier modifier) {
  switch (modifier) {
    case Modifier::shift:
      return "fl 56 131330";
    case Modifier::control:
      return "fl 59 262401";
    case Modifier::alt:
      return "fl 58 524576";
  }
  return {};
}

inline std::string releaseLine(Modifier modifier) {
  switch (modifier) {
    case Modifier::shift:
      return "fl 56 256";
    case Modifier::control:
      return "fl 59 256";
    case Modifier::alt:
      return "fl 58 256";
  }
  return {};
}

inline bool isPaste(const Case& c) {
  return std::string(c.command) == "paste";
}

// Control+V as a paste, a plain Return as an enter.
inline std::vector<std::string> keystrokeLines(const Case& c) {
  return isPaste(c) ? std::vector<std::string>{"kd 9 262401", "ku 9"}
                    : std::vector<std::string>{"kd 36 256", "ku 36"};
}

inline bool letsGoDuring(const Case& c) {
  return c.during && std::find(c.held.begin(), c.held.end(), *c.during) != c.held.end();
}

// What the user holds once the keystroke is typed, let go of in this order.
inline std::vector<Modifier> heldAfter(const Case& c) {
  std::vector<Modifier> held = c.held;
  if (letsGoDuring(c)) {
    std::erase(held, *c.during);
  } else if (c.during) {
    held.push_back(*c.during);
  }
  return held;
}

// The user's own lines, in the order the user made the changes.
inline std::vector<std::string> userLines(const Case& c) {
  std::vector<std::string> lines;
  for (const Modifier modifier : c.held) lines.push_back(pressLine(modifier));
  if (c.during && !letsGoDuring(c)) lines.push_back(pressLine(*c.during));
  if (letsGoDuring(c)) lines.push_back(releaseLine(*c.during));
  for (const Modifier modifier : heldAfter(c)) lines.push_back(releaseLine(modifier));
  return lines;
}

// Without a change meanwhile the user's lines are on either side of the
// keystroke's, with nothing in between.
inline std::vector<std::string> linesWithoutOverlap(const Case& c) {
  std::vector<std::string> lines;
  for (const Modifier modifier : c.held) lines.push_back(pressLine(modifier));
  for (std::string& line : keystrokeLines(c)) lines.push_back(std::move(line));
  for (const Modifier modifier : c.held) lines.push_back(releaseLine(modifier));
  return lines;
}

// The lines with the user's taken out, each the first of its kind after the
// one before; none when one of the user's is missing. What is left must be
// the keystroke's own.
inline std::optional<std::vector<std::string>> withoutUserLines(
    std::vector<std::string> lines, const std::vector<std::string>& user) {
  auto from = lines.begin();
  for (const std::string& line : user) {
    const auto found = std::find(from, lines.end(), line);
    if (found == lines.end()) return std::nullopt;
    from = lines.erase(found);
  }
  return lines;
}

// Each case's name says it: the command, what the user holds, what the user
// changes meanwhile.
inline const std::vector<Case>& cases() {
  using enum Modifier;
  static const std::vector<Case> all = {
      {"pasteHoldingNothing", "paste", {}, {}},
      {"pasteHoldingShift", "paste", {shift}, {}},
      {"pasteHoldingControl", "paste", {control}, {}},
      {"pasteHoldingAlt", "paste", {alt}, {}},
      {"enterHoldingNothing", "enter", {}, {}},
      {"enterHoldingShift", "enter", {shift}, {}},
      {"enterHoldingControl", "enter", {control}, {}},
      {"enterHoldingAlt", "enter", {alt}, {}},
      {"pastePressingShiftMeanwhile", "paste", {}, shift},
      {"pasteLettingGoOfShiftMeanwhile", "paste", {shift}, shift},
      {"pastePressingAltMeanwhile", "paste", {}, alt},
      {"pasteLettingGoOfAltMeanwhile", "paste", {alt}, alt},
      {"enterPressingControlMeanwhile", "enter", {}, control},
      {"enterLettingGoOfControlMeanwhile", "enter", {control}, control},
      {"enterPressingShiftMeanwhile", "enter", {}, shift},
      {"enterLettingGoOfShiftMeanwhile", "enter", {shift}, shift},
  };
  return all;
}

}  // namespace keystroke_reports
