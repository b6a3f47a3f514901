// Finding and loading the Hunspell-format dictionaries that nuspell reads.
//
// Threads: one thread at a time (the spell queue) for scanDictionaries,
// scannedDictionaries and dictionary, which share the latest scan and the
// loaded dictionaries without a lock. defaultLanguage is pure; any thread.
#pragma once

#include <nuspell/dictionary.hxx>
#include <optional>
#include <string>
#include <vector>

namespace platform::nuspell_checker {

// Scans nuspell's default dictionary directories and returns one identifier
// per dictionary (its file name without extension, such as en_US), sorted,
// without duplicates; where directories hold the same identifier, the
// directory nuspell searches first wins. The directories' entries are read
// again only when a directory has changed since the latest scan.
std::vector<std::string> scanDictionaries();
// The identifiers of the latest scan; scans first when there was none.
const std::vector<std::string>& scannedDictionaries();
// The dictionary of identifier as the latest scan found it, loaded on first
// use and kept for the life of the process; null when there is no such
// dictionary or it does not load.
const nuspell::Dictionary* dictionary(const std::string& identifier);

// The language used when none is given: en_US when offered, else the first
// offered identifier; none when nothing is offered.
std::optional<std::string> defaultLanguage(const std::vector<std::string>& offered);

}  // namespace platform::nuspell_checker
