// The applications of the matrix: how each is started with a clean profile
// and off the network, what its window and field look like, and which checks
// apply to it.
//
// Threads: any; constant data and pure functions.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/json.h"

// What the focused field holds when the application has started.
enum class FieldKind {
  document,  // kDocument, with the caret somewhere in it
  terminal,  // a shell's prompt "$ "
  // A shell's prompt in a terminal whose offsets count a grid of padded rows
  // its text leaves out: the helper gives no field there.
  terminalWithoutField,
};

inline bool isTerminal(FieldKind kind) {
  return kind == FieldKind::terminal || kind == FieldKind::terminalWithoutField;
}

// Where the application's files go: a fresh directory of the run's own.
struct Workspace {
  std::string dir;
  // Filler paragraphs before the plain document's and Writer's lines, and
  // inside the page's rich editor: a few make a page.
  int fillerParagraphs = 0;
  std::string documentPath() const { return dir + "/matrix.txt"; }
  std::string writerPath() const { return dir + "/matrix.fodt"; }
  std::string pagePath() const { return dir + "/matrix.html"; }
  std::string profileDir() const { return dir + "/profile"; }
};

struct Application {
  const char* name;     // the test parameter: letters only
  const char* display;  // for the table
  const char* package;  // the Debian package, for its version
  FieldKind field;
  // The command line, given the workspace (whose files exist by then).
  std::vector<std::string> (*argv)(const Workspace& workspace);
  // The window title holds this once the document is loaded.
  const char* title;
  // What "app" must hold.
  platform::Json app;
  // Tab presses from the first field to a password field; 0: none.
  int tabsToPassword;
  // Tab presses from the first field to a rich editor; 0: none.
  int tabsToRichEditor;
};

const std::vector<Application>& applications();

// Names an application in test messages.
inline void PrintTo(const Application& application, std::ostream* out) {
  *out << application.display;
}

// Makes the workspace's files and the application's profile; false when it
// cannot.
bool prepare(const Application& application, const Workspace& workspace);
