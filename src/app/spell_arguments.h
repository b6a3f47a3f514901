// The word and language lists of a "spell" request, read from its JSON text
// in one pass, without building the document: a request holds little more
// than its words, and building them as a JSON tree first cost more than
// answering them.
//
// Threads: any; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SpellArguments {
  std::vector<std::string> words;  // UTF-8
  std::vector<std::string> langs;
};

// Empty unless json is one standard JSON document whose top level is an
// object. A list is the member's elements when it is an array of strings
// only, and empty otherwise (absent, null, another type, or any element not a
// string). Of members named twice, the last counts.
std::optional<SpellArguments> parseSpellArguments(std::string_view json);
