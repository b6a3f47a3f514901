// The known-word check over the platform spell checker.
//
// Threads: the spell queue only, the one user of the platform spell checker.
#pragma once

#include <string>
#include <vector>

// One entry per word (UTF-8), true when the checker finds no misspelling in
// the word's lower case in at least one of langs as resolved against the
// offered languages (or, when none of them is offered, with no language).
std::vector<bool> knownWords(const std::vector<std::string>& words,
                             const std::vector<std::string>& langs);
