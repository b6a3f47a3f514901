#include "documents.h"

#include <fstream>
#include <sstream>

namespace {

std::string escapeXml(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string fillerParagraph(int number) {
  return "Filler paragraph " + std::to_string(number) +
         " says little, at some length, so that a few of them make a page: the quick brown fox "
         "jumps over the lazy dog while the patient reader scrolls on and on to the end.";
}

std::string matrixPage(int extraParagraphs) {
  std::ostringstream page;
  page << R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Matrix page</title>
<style>
  textarea, input, div { display: block; margin: 8px; }
  #editor { border: 1px solid; padding: 4px; width: 40em; }
</style>
</head>
<body>
<textarea id="notes" rows="4" cols="50" autofocus>)"
       << escapeXml(kDocument) << R"(</textarea>
<input id="name" value="Ann Example">
<input id="secret" type="password">
<div id="editor" contenteditable="true"><p>The first paragraph has <b>bold words</b> and <a href="#here">a link</a> inside.</p><p>The second paragraph.</p>)";
  for (int number = 1; number <= extraParagraphs; ++number) {
    page << "<p>" << fillerParagraph(number) << "</p>";
  }
  page << R"(<ul><li>first item</li><li>second item</li></ul></div>
<script>
document.addEventListener("keydown", (event) => {
  if (event.key === "F2") {
    event.preventDefault();
    document.getElementById("notes").focus();
  }
});
</script>
</body>
</html>
)";
  return page.str();
}

std::string writerDocument(int leadingParagraphs) {
  std::ostringstream document;
  document << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
)";
  for (int number = 1; number <= leadingParagraphs; ++number) {
    document << "<text:p>" << fillerParagraph(number) << "</text:p>\n";
  }
  std::istringstream lines(kDocument);
  for (std::string line; std::getline(lines, line);) {
    document << "<text:p>" << escapeXml(line) << "</text:p>\n";
  }
  document << "</office:text></office:body>\n</office:document>\n";
  return document.str();
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file.flush());
}
