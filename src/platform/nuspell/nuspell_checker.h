// Spelling with nuspell over the system's Hunspell-format dictionaries.
//
// Threads: one thread at a time (the spell queue).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/spell_checker.h"

namespace platform::nuspell_checker {

std::vector<std::string> availableLanguages();
TextRange check(const std::u16string& text, const std::optional<std::string>& language);

}  // namespace platform::nuspell_checker
