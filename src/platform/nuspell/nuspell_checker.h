// Spelling with nuspell over the system's Hunspell-format dictionaries.
//
// Threads: one thread at a time (the spell queue).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spell_checker.h"

namespace platform::nuspell_checker {

std::vector<std::string> availableLanguages();
// text is UTF-8; ill-formed sequences are taken as U+FFFD.
TextRange check(std::string_view text, const std::optional<std::string>& language);

}  // namespace platform::nuspell_checker
