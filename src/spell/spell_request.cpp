#include "spell/spell_request.h"

#include "app/output.h"
#include "spell/known_words.h"

void answerSpellRequest(const std::string& id, const std::vector<std::string>& words,
                        const std::vector<std::string>& langs) {
  // The compact JSON array of the results, written out directly: a list of
  // booleans always has a JSON text.
  const std::vector<bool> known = knownWords(words, langs);
  std::string line;
  line.reserve(id.size() + 9 + 6 * known.size());
  line.append("spell ").append(id).append(" [");
  bool first = true;
  for (const bool isKnown : known) {
    if (!first) line += ',';
    line += isKnown ? "true" : "false";
    first = false;
  }
  line += ']';
  emit(line);
}
