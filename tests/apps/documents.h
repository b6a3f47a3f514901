// The documents the applications of the matrix open, written into a fresh
// directory for each run: a plain text, a Writer document and a web page with
// a text area, an entry, a password entry and a rich editor.
//
// Threads: any; pure functions and files of the caller's own.
#pragma once

#include <string>

// The plain document every editor opens: three lines, no line feed at its end.
inline constexpr const char* kDocument =
    "Alpha line of the matrix document.\nBeta line in the middle.\nGamma line at the end";
inline constexpr const char* kFirstLine = "Alpha line of the matrix document.";

// The text a user sees in the page's rich editor, one block a line; list
// markers are left out (a reader may carry them or not).
inline constexpr const char* kRichText =
    "The first paragraph has bold words and a link inside.\nThe second paragraph.\n"
    "first item\nsecond item";
inline constexpr const char* kRichFirstLine =
    "The first paragraph has bold words and a link inside.";

// The page: the text area holds kDocument and has the focus when the page
// loads; F2 gives it the focus again. Tab order: text area, entry, password,
// rich editor. The rich editor holds kRichText's blocks, then
// extraParagraphs numbered paragraphs before its list.
std::string matrixPage(int extraParagraphs = 0);

// A flat OpenDocument text whose paragraphs are kDocument's lines, after
// leadingParagraphs numbered paragraphs of a few lines each.
std::string writerDocument(int leadingParagraphs = 0);

// A numbered filler paragraph of about 200 characters.
std::string fillerParagraph(int number);

// Writes text to path; false when it cannot.
bool writeFile(const std::string& path, const std::string& text);
