// The scripted spell checker that a controller may put in place of the real
// one: its languages, in order, and the words each language knows.
//
// Threads: set by the control thread, used by the spell queue; guarded by a
// mutex inside scripted_spelling.cpp.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spell_checker.h"

namespace platform::testdesktop {

struct ScriptedSpelling {
  std::vector<std::string> languages;
  // Language to its words; the key "" is the list used when no language is
  // given.
  std::map<std::string, std::vector<std::string>, std::less<>> known;
};

// The first word of text (UTF-8, split at white space and line breaks) that
// is not in known, in UTF-16 units; location kNotFound when every word is
// known.
TextRange firstUnknownWord(std::string_view text, const std::vector<std::string>& known);

// The scripted checker, when a controller has put one in place; null
// otherwise. Each thread keeps the script it saw last, so that asking word
// after word takes the lock only once the script has changed; a later script
// replaces it at the thread's next call, until which the pointer stays valid.
const ScriptedSpelling* currentScriptedSpelling();

}  // namespace platform::testdesktop
