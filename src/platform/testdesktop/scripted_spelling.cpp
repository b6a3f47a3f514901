#include "platform/testdesktop/scripted_spelling.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/testdesktop/request_fields.h"
#include "platform/testdesktop/request_handlers.h"
#include "platform/text_encoding.h"

namespace platform::testdesktop {
namespace {

std::mutex spellingMutex;
std::shared_ptr<const ScriptedSpelling> scripted;
// Without a controller's script every word goes to the real checker; this
// spares those words the mutex.
std::atomic<bool> everScripted{false};

bool isSeparator(char16_t unit) {
  switch (unit) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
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

TextRange firstUnknownWord(std::u16string_view text, const std::vector<std::u16string>& known) {
  std::size_t position = 0;
  while (position < text.size()) {
    if (isSeparator(text[position])) {
      ++position;
      continue;
    }
    std::size_t end = position;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    const std::u16string_view word = text.substr(position, end - position);
    if (std::find(known.begin(), known.end(), word) == known.end()) {
      return TextRange{static_cast<std::int64_t>(position), static_cast<std::int64_t>(word.size())};
    }
    position = end;
  }
  return TextRange{};
}

std::shared_ptr<const ScriptedSpelling> scriptedSpelling() {
  if (!everScripted.load()) return nullptr;
  std::lock_guard lock(spellingMutex);
  return scripted;
}

Json handleSpell(const Json& request) {
  ScriptedSpelling spelling;
  spelling.languages = stringList(requiredField(request, "languages"), "languages");
  if (hasField(request, "known")) {
    const Json& known = request["known"];
    if (!known.is_object()) throw BadRequest("known must be an object of word lists");
    for (const auto& [language, words] : known.items()) {
      auto& list = spelling.known[language];
      for (const std::string& word : stringList(words, "known." + language)) {
        list.push_back(utf8ToUtf16(word));
      }
    }
  }
  std::lock_guard lock(spellingMutex);
  scripted = std::make_shared<const ScriptedSpelling>(std::move(spelling));
  everScripted.store(true);
  return Json::object();
}

}  // namespace platform::testdesktop
