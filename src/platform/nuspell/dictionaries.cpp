#include "platform/nuspell/dictionaries.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nuspell/finder.hxx>

namespace platform::nuspell_checker {

namespace {

// Owned by the spell queue.
std::map<std::string, std::filesystem::path> dictionaryPaths;
std::optional<std::vector<std::string>> latestScan;
// An empty entry is a dictionary that failed to load; it is not retried.
std::map<std::string, std::optional<nuspell::Dictionary>> loadedDictionaries;

std::vector<std::filesystem::path> findAffixFiles() {
  try {
    return nuspell::search_default_dirs_for_dicts();
  } catch (const std::exception&) {
    // An unreadable directory: no dictionaries rather than a failed request.
    return {};
  }
}

std::optional<nuspell::Dictionary> load(const std::filesystem::path& affixFile) {
  try {
    nuspell::Dictionary loaded;
    loaded.load_aff_dic(affixFile);
    return loaded;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> scanDictionaries() {
  dictionaryPaths.clear();
  for (auto& affixFile : findAffixFiles()) {
    dictionaryPaths.emplace(affixFile.stem().string(), std::move(affixFile));
  }
  std::vector<std::string> identifiers;
  identifiers.reserve(dictionaryPaths.size());
  for (const auto& entry : dictionaryPaths) identifiers.push_back(entry.first);
  latestScan = identifiers;
  return identifiers;
}

const std::vector<std::string>& scannedDictionaries() {
  if (!latestScan) scanDictionaries();
  return *latestScan;
}

const nuspell::Dictionary* dictionary(const std::string& identifier) {
  auto loaded = loadedDictionaries.find(identifier);
  if (loaded == loadedDictionaries.end()) {
    scannedDictionaries();
    const auto path = dictionaryPaths.find(identifier);
    if (path == dictionaryPaths.end()) return nullptr;
    loaded = loadedDictionaries.emplace(identifier, load(path->second)).first;
  }
  return loaded->second ? &*loaded->second : nullptr;
}

std::optional<std::string> defaultLanguage(const std::vector<std::string>& offered) {
  if (std::ranges::find(offered, "en_US") != offered.end()) return "en_US";
  if (offered.empty()) return std::nullopt;
  return offered.front();
}

}  // namespace platform::nuspell_checker
