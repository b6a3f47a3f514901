// Spelling on the test desktop: the scripted checker once a controller has
// given one, the real checker otherwise. Every check is logged.
#include "platform/spell_checker.h"

#include "platform/nuspell/nuspell_checker.h"
#include "platform/testdesktop/call_log.h"
#include "platform/testdesktop/scripted_spelling.h"

namespace platform {

std::vector<std::string> spellAvailableLanguages() {
  if (const auto* scripted = testdesktop::currentScriptedSpelling()) return scripted->languages;
  return nuspell_checker::availableLanguages();
}

TextRange spellCheck(std::string_view text, const std::optional<std::string>& language) {
  testdesktop::logSpellCall(text, language);
  const testdesktop::ScriptedSpelling* scripted = testdesktop::currentScriptedSpelling();
  if (scripted == nullptr) return nuspell_checker::check(text, language);
  static const std::vector<std::string> knowsNothing;
  const auto list = scripted->known.find(language ? std::string_view(*language) : "");
  return testdesktop::firstUnknownWord(text,
                                       list != scripted->known.end() ? list->second : knowsNothing);
}

}  // namespace platform
