#include "platform/nuspell/dictionaries.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <nuspell/finder.hxx>

namespace platform::nuspell_checker {

namespace {

// What a directory looked like when it was scanned. A directory's
// modification time moves whenever an entry is added, removed or renamed in
// it, so a directory whose stamp is unchanged still holds the dictionaries
// the scan found.
struct DirectoryStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};

  bool operator==(const DirectoryStamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// A change within this long before a scan may share its time stamp with a
// change just after the scan, so such a scan is not trusted to stand.
constexpr std::time_t kSettleSeconds = 2;

// Owned by the spell queue.
std::map<std::string, std::filesystem::path> dictionaryPaths;
std::optional<std::vector<std::string>> latestScan;
std::vector<std::filesystem::path> scannedDirectories;
std::vector<DirectoryStamp> scannedStamps;
bool scanSettled = false;
// An empty entry is a dictionary that failed to load; it is not retried.
std::map<std::string, std::optional<nuspell::Dictionary>> loadedDictionaries;

std::vector<std::filesystem::path> findAffixFiles(
    const std::vector<std::filesystem::path>& directories) {
  try {
    std::vector<std::filesystem::path> found;
    nuspell::search_dirs_for_dicts(directories, found);
    return found;
  } catch (const std::exception&) {
    // An unreadable directory: no dictionaries rather than a failed request.
    return {};
  }
}

// POSIX names the modification time st_mtim; Apple's headers st_mtimespec.
timespec modificationTime(const struct stat& status) {
#ifdef __APPLE__
  return status.st_mtimespec;
#else
  return status.st_mtim;
#endif
}

std::vector<DirectoryStamp> stampDirectories(
    const std::vector<std::filesystem::path>& directories) {
  std::vector<DirectoryStamp> stamps(directories.size());
  for (std::size_t index = 0; index < directories.size(); ++index) {
    struct stat status {};
    if (::stat(directories[index].c_str(), &status) != 0) continue;
    stamps[index] = {true, status.st_dev, status.st_ino, modificationTime(status)};
  }
  return stamps;
}

bool settled(const std::vector<DirectoryStamp>& stamps) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::ranges::all_of(stamps, [&](const DirectoryStamp& stamp) {
    return !stamp.exists || stamp.modified.tv_sec + kSettleSeconds < now.tv_sec;
  });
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
  // The directories come from the environment and are cheap to list; their
  // contents are read again only when one of them has changed.
  std::vector<std::filesystem::path> directories;
  nuspell::append_default_dir_paths(directories);
  std::vector<DirectoryStamp> stamps = stampDirectories(directories);
  if (latestScan && scanSettled && directories == scannedDirectories && stamps == scannedStamps) {
    return *latestScan;
  }
  scanSettled = settled(stamps);
  scannedDirectories = std::move(directories);
  scannedStamps = std::move(stamps);
  dictionaryPaths.clear();
  for (auto& affixFile : findAffixFiles(scannedDirectories)) {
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
  // A request asks for the same dictionary for word after word.
  static const std::string* lastIdentifier = nullptr;
  static const nuspell::Dictionary* lastDictionary = nullptr;
  if (lastIdentifier != nullptr && *lastIdentifier == identifier) return lastDictionary;
  auto loaded = loadedDictionaries.find(identifier);
  if (loaded == loadedDictionaries.end()) {
    scannedDictionaries();
    const auto path = dictionaryPaths.find(identifier);
    if (path == dictionaryPaths.end()) return nullptr;
    loaded = loadedDictionaries.emplace(identifier, load(path->second)).first;
  }
  lastIdentifier = &loaded->first;
  lastDictionary = loaded->second ? &*loaded->second : nullptr;
  return lastDictionary;
}

std::optional<std::string> defaultLanguage(const std::vector<std::string>& offered) {
  if (std::ranges::find(offered, "en_US") != offered.end()) return "en_US";
  if (offered.empty()) return std::nullopt;
  return offered.front();
}

}  // namespace platform::nuspell_checker
