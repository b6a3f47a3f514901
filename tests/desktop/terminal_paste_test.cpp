// "paste" and "enter" into terminal emulators, which take Control+Shift+V:
// with Control+V the shell would get a control character and run nothing.
// The shell itself tells what landed: it runs the pasted command line, which
// writes a file. Konsole's text gives no field, so the check cannot rest on
// one.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "context_client.h"
#include "desktop_window.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A terminal's window and shell, on a loaded machine.
constexpr auto kStartTimeout = 60s;
constexpr auto kSettleTimeout = 10s;
constexpr auto kPoll = 50ms;

struct TerminalCase {
  const char* name;
  // The terminal's command line up to the program it runs.
  std::vector<std::string> argv;
  // "name" in the helper's "app" while the terminal is in front.
  const char* appName;
};

// A fresh directory, removed with everything in it at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "terminal-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Waits at most timeout until the file at path holds expected; what it holds
// then.
std::string fileWhen(const std::filesystem::path& path, const std::string& expected,
                     std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  std::string held;
  while (true) {
    std::ifstream in(path);
    held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (held == expected || Clock::now() >= end) return held;
    std::this_thread::sleep_for(kPoll);
  }
}

class TerminalPaste : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalPaste, RunsAtTheShellsPrompt) {
  const ScratchDirectory scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::filesystem::path prompted = scratch.path() / "prompted";
  const std::filesystem::path ran = scratch.path() / "ran";
  const std::string pasted = "echo pasted > " + ran.string();
  DesktopWindow clipboard(clipboardServing(pasted));
  ASSERT_TRUE(clipboard.waitFor(eventIs("output")));
  // First the helper, which tells applications that start later to expose
  // themselves (Qt does so only then).
  ContextClient helper;
  // A shell without start-up files, whatever the environment's SHELL, that
  // leaves a file each time it shows its prompt.
  std::vector<std::string> argv = GetParam().argv;
  for (const std::string& arg :
       {std::string("/usr/bin/env"), "PROMPT_COMMAND=echo >>" + prompted.string(),
        std::string("/bin/bash"), std::string("--norc"), std::string("--noprofile")}) {
    argv.push_back(arg);
  }
  DesktopWindow terminal(argv);
  ASSERT_EQ(fileWhen(prompted, "\n", kStartTimeout), "\n") << "the shell showed no prompt";
  const std::string appName = GetParam().appName;
  const Json front = helper.contextUntil(
      [&](const Json& reply) {
        return reply.value("app", Json::object()).value("name", "") == appName;
      },
      kStartTimeout);
  ASSERT_EQ(front.value("app", Json::object()).value("name", ""), appName) << front.dump();
  helper.send("paste");
  helper.send("enter");
  EXPECT_EQ(fileWhen(ran, "pasted\n", kSettleTimeout), "pasted\n");
  EXPECT_EQ(fileWhen(prompted, "\n\n", kSettleTimeout), "\n\n")
      << "the shell ran other lines than the pasted one";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalPaste,
    testing::Values(TerminalCase{"GnomeTerminal",
                                 {"/usr/bin/gnome-terminal", "--wait", "--"},
                                 "gnome-terminal-server"},
                    TerminalCase{"Konsole", {"/usr/bin/konsole", "--separate", "-e"}, "konsole"}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
