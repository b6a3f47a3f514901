// The grammar of command lines: a pure function from one line of standard
// input to the command it names, with its argument extracted and checked.
//
// Threads: any; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct PasteCommand {};
struct EnterCommand {};
struct SwallowCommand {
  std::string text;  // UTF-8, unchecked
};
struct WatchCommand {
  std::u16string text;
};
struct UnwatchCommand {};
struct SpellCommand {
  std::string id;
  std::vector<std::string> words;  // UTF-8
  std::vector<std::string> langs;
};
struct ContextCommand {
  std::string id;  // exactly as written
};

using Command = std::variant<PasteCommand, EnterCommand, SwallowCommand, WatchCommand,
                             UnwatchCommand, SpellCommand, ContextCommand>;

// line holds the raw bytes without the line end. Empty when the line is to
// be dropped.
std::optional<Command> parseCommand(std::string_view line);
