// The system spell checker of macOS: NSSpellChecker.
//
// Threads: the spell queue only, so the shared checker is used by one thread
// at a time; it is first made on the main thread at start
// (app_kit_start.mm). AppKit restricts to the main thread only the classes it
// names (views and cells); others may be used from any thread one at a time
// (Threading Programming Guide, Thread Safety Summary).
#include "platform/spell_checker.h"

#import <AppKit/AppKit.h>

#include "platform/macos/ns_string.h"

namespace platform {

static_assert(kNotFound == NSNotFound);

std::vector<std::string> spellAvailableLanguages() {
  @autoreleasepool {
    std::vector<std::string> languages;
    for (NSString* language in [[NSSpellChecker sharedSpellChecker] availableLanguages]) {
      if (auto identifier = macos::utf8(language)) languages.push_back(std::move(*identifier));
    }
    return languages;
  }
}

TextRange spellCheck(std::string_view text, const std::optional<std::string>& language) {
  @autoreleasepool {
    NSString* checked = macos::nsString(text);
    // Text that is not UTF-8 holds no word the checker could know.
    if (checked == nil) return TextRange{0, 0};
    // Nil, never an empty text, leaves the language to the checker
    // (checkSpellingOfString:startingAt:language:wrap:inSpellDocumentWithTag:wordCount:).
    NSString* checkedLanguage = language ? macos::nsString(*language) : nil;
    const NSRange misspelled =
        [[NSSpellChecker sharedSpellChecker] checkSpellingOfString:checked
                                                        startingAt:0
                                                          language:checkedLanguage
                                                              wrap:NO
                                            inSpellDocumentWithTag:0
                                                         wordCount:nullptr];
    if (misspelled.location == static_cast<NSUInteger>(NSNotFound)) return TextRange{};
    return TextRange{static_cast<std::int64_t>(misspelled.location),
                     static_cast<std::int64_t>(misspelled.length)};
  }
}

}  // namespace platform
