#include "spell/spell_request.h"

#include "app/output.h"
#include "spell/known_words.h"

void answerSpellRequest(const std::string& id, const std::vector<std::string>& words,
                        const std::vector<std::string>& langs) {
  auto result = platform::Json::array();
  for (const bool known : knownWords(words, langs)) result.push_back(known);
  emit("spell " + id + " " + json(result));
}
