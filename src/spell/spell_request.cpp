#include "spell/spell_request.h"

#include "app/output.h"
#include "spell/known_words.h"

void answerSpellRequest(const std::string& id, const std::vector<std::string>& words,
                        const std::vector<std::string>& langs) {
  // The compact JSON array of the results, written out directly: a list of
  // booleans always has a JSON text.
  std::string line = "spell " + id + " [";
  bool first = true;
  for (const bool known : knownWords(words, langs)) {
    if (!first) line += ',';
    line += known ? "true" : "false";
    first = false;
  }
  line += ']';
  emit(line);
}
