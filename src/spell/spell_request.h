// The "spell" request.
//
// Threads: the spell queue only.
#pragma once

#include <string>
#include <vector>

// Emits "spell <id> <JSON array of booleans>", one per word (UTF-8 texts).
void answerSpellRequest(const std::string& id, const std::vector<std::string>& words,
                        const std::vector<std::string>& langs);
