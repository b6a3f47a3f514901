#include "platform/testdesktop/scripted_spelling.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/testdesktop/request_fields.h"
#include "platform/testdesktop/request_handlers.h"

namespace platform::testdesktop {
namespace {

std::mutex spellingMutex;
std::shared_ptr<const ScriptedSpelling> scripted;
// Counts the scripts put in place; 0 while there is none, so that without a
// controller's script every word goes to the real checker without the mutex.
std::atomic<std::uint64_t> scriptGeneration{0};

bool isSeparator(UChar32 codePoint) {
  switch (codePoint) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U'\u0085':
    case U'\u2028':
    case U'\u2029':
      return true;
    default:
      return false;
  }
}

std::vector<std::string> stringList(const Json& value, const std::string& what) {
  if (!value.is_array()) throw BadRequest(what + " must be an array of strings");
  std::vector<std::string> list;
  for (const Json& entry : value) list.push_back(stringValue(entry, what.c_str()));
  return list;
}

}  // namespace

TextRange firstUnknownWord(std::string_view text, const std::vector<std::string>& known) {
  // The helper asks about one word at a time: ASCII without a separator is
  // one word, its UTF-16 units its bytes.
  if (!text.empty() && std::ranges::none_of(text, [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80 || isSeparator(byte);
      })) {
    if (std::ranges::find(known, text) != known.end()) return TextRange{};
    return TextRange{0, static_cast<std::int64_t>(text.size())};
  }
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t offset = 0;  // in bytes
  std::int64_t units = 0;   // UTF-16 units before offset; an ill-formed sequence counts one
  std::int64_t wordStart = -1;
  std::int64_t wordStartUnits = 0;
  for (;;) {
    const bool atEnd = offset == length;
    UChar32 codePoint = 0;
    std::int64_t next = offset;
    if (!atEnd) U8_NEXT(text.data(), next, length, codePoint);
    if (atEnd || isSeparator(codePoint)) {
      if (wordStart >= 0) {
        const std::string_view word = text.substr(static_cast<std::size_t>(wordStart),
                                                  static_cast<std::size_t>(offset - wordStart));
        if (std::ranges::find(known, word) == known.end()) {
          return TextRange{wordStartUnits, units - wordStartUnits};
        }
        wordStart = -1;
      }
      if (atEnd) return TextRange{};
    } else if (wordStart < 0) {
      wordStart = offset;
      wordStartUnits = units;
    }
    units += codePoint > 0xFFFF ? 2 : 1;
    offset = next;
  }
}

const ScriptedSpelling* currentScriptedSpelling() {
  thread_local std::uint64_t seenGeneration = 0;
  thread_local std::shared_ptr<const ScriptedSpelling> seen;
  if (const std::uint64_t generation = scriptGeneration.load(); generation != seenGeneration) {
    std::lock_guard lock(spellingMutex);
    seen = scripted;
    seenGeneration = scriptGeneration.load();
  }
  return seen.get();
}

Json handleSpell(const Json& request) {
  ScriptedSpelling spelling;
  spelling.languages = stringList(requiredField(request, "languages"), "languages");
  if (hasField(request, "known")) {
    const Json& known = request["known"];
    if (!known.is_object()) throw BadRequest("known must be an object of word lists");
    for (const auto& [language, words] : known.items()) {
      spelling.known[language] = stringList(words, "known." + language);
    }
  }
  std::lock_guard lock(spellingMutex);
  scripted = std::make_shared<const ScriptedSpelling>(std::move(spelling));
  scriptGeneration.fetch_add(1);
  return Json::object();
}

}  // namespace platform::testdesktop
