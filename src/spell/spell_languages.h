// Resolution of requested spelling languages to the ones the checker offers.
// Pure function; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The languages to try for each word, in order: each requested identifier
// resolved against offered (exact match first, else the first offered
// identifier that continues it after "_", else dropped; case-sensitive), in
// request order with duplicates kept. When nothing resolves, the single
// candidate is no language at all, leaving the choice to the checker.
std::vector<std::optional<std::string>> candidateLanguages(
    const std::vector<std::string>& requested, const std::vector<std::string>& offered);
