// The known-word check of 1,000 English words, half of them misspelled, in
// en_US: the helper's path against nuspell asked directly about the same
// lower-cased words. A third measure adds to the direct calls the two steps
// that every request must take besides them: reading the languages the
// checker offers, once, and lower-casing each word with the full Unicode
// mapping.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <nuspell/dictionary.hxx>
#include <nuspell/finder.hxx>
#include <optional>
#include <string>
#include <vector>

#include "platform/spell_checker.h"
#include "platform/text_case.h"
#include "platform/text_encoding.h"
#include "spell/known_words.h"

namespace {

constexpr std::size_t kWords = 1000;

std::optional<std::filesystem::path> findDictionary(const std::string& name) {
  for (const auto& affixFile : nuspell::search_default_dirs_for_dicts()) {
    if (affixFile.stem() == name) return affixFile;
  }
  return std::nullopt;
}

nuspell::Dictionary& enUs() {
  static nuspell::Dictionary dictionary = [] {
    nuspell::Dictionary loaded;
    const auto path = findDictionary("en_US");
    if (!path) throw std::runtime_error("no en_US dictionary");
    loaded.load_aff_dic(*path);
    return loaded;
  }();
  return dictionary;
}

// The plain lower-case words of the dictionary's word list, without their
// affix flags.
std::vector<std::string> dictionaryWords() {
  std::ifstream list(findDictionary("en_US")->replace_extension(".dic"));
  std::vector<std::string> words;
  std::string line;
  std::getline(list, line);  // the entry count
  while (std::getline(list, line)) {
    const std::string word = line.substr(0, line.find('/'));
    if (word.size() >= 3 &&
        std::ranges::all_of(word, [](char c) { return c >= 'a' && c <= 'z'; })) {
      words.push_back(word);
    }
  }
  return words;
}

// A misspelling of word that en_US does not know, made by changing one letter.
std::optional<std::string> misspell(const std::string& word) {
  for (std::size_t at = word.size() / 2; at < word.size(); ++at) {
    std::string changed = word;
    changed[at] = static_cast<char>('a' + (word[at] - 'a' + 7) % 26);
    if (!enUs().spell(changed)) return changed;
  }
  return std::nullopt;
}

// Known and misspelled words taken alternately, evenly spread over the word
// list; every tenth one capitalised, as at the start of a sentence.
const std::vector<std::string>& requestWords() {
  static const std::vector<std::string> words = [] {
    const std::vector<std::string> source = dictionaryWords();
    std::vector<std::string> chosen;
    const std::size_t step = source.size() / (kWords * 2);
    for (std::size_t index = 0; chosen.size() < kWords && index < source.size(); index += step) {
      const bool known = chosen.size() % 2 == 0;
      std::optional<std::string> word = source[index];
      if (!known) word = misspell(*word);
      if (!word || (known && !enUs().spell(*word))) continue;
      if (chosen.size() % 10 == 0) (*word)[0] = static_cast<char>((*word)[0] - 'a' + 'A');
      chosen.push_back(*word);
    }
    return chosen;
  }();
  return words;
}

std::vector<std::string> lowerCased(std::vector<std::string> words) {
  for (std::string& word : words) {
    std::ranges::transform(word, word.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
  }
  return words;
}

void BM_KnownWords(benchmark::State& state) {
  const std::vector<std::string>& words = requestWords();
  const std::vector<std::string> langs = {"en_US"};
  const std::vector<bool> known = knownWords(words, langs);  // loads the dictionary
  if (std::ranges::count(known, true) != static_cast<long>(kWords / 2)) {
    state.SkipWithError("the words are not half misspelled");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(knownWords(words, langs));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}

void BM_NuspellDirect(benchmark::State& state) {
  const std::vector<std::string> words = lowerCased(requestWords());
  const nuspell::Dictionary& dictionary = enUs();
  std::vector<bool> known(words.size());
  for (auto _ : state) {
    for (std::size_t index = 0; index < words.size(); ++index) {
      known[index] = dictionary.spell(words[index]);
    }
    benchmark::DoNotOptimize(known);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}

void BM_NuspellWithRequiredSteps(benchmark::State& state) {
  const std::vector<std::string>& words = requestWords();
  const std::vector<std::string> lowered = lowerCased(words);
  const nuspell::Dictionary& dictionary = enUs();
  std::vector<bool> known(words.size());
  std::string lowerCase;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::spellAvailableLanguages());
    for (std::size_t index = 0; index < words.size(); ++index) {
      benchmark::DoNotOptimize(platform::lowerCaseUtf8(words[index], lowerCase));
      known[index] = dictionary.spell(lowered[index]);
    }
    benchmark::DoNotOptimize(known);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}

BENCHMARK(BM_KnownWords)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NuspellWithRequiredSteps)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NuspellDirect)->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
