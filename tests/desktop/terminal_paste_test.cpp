// "paste" into terminal emulators, which take Control+Shift+V: with
// Control+V the shell would get a control character and show nothing. Their
// text counts as a field, the caret where the shell's cursor is.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_window.h"
#include "helper_process.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;

constexpr auto kLineTimeout = 10s;
// A terminal's window and shell, on a loaded machine.
constexpr auto kStartTimeout = 60s;
constexpr auto kSettleTimeout = 10s;

class Helper {
 public:
  Helper() : process_({.controlled = false, .executable = DESKTOP_HELPER_PATH}) {
    EXPECT_EQ(process_.nextLine(kLineTimeout), "ready");
  }
  void send(std::string_view line) { process_.sendLine(line); }
  // Asks for context until the text before the caret ends with tail, at most
  // timeout; the last reply either way.
  Json contextUntilBeforeEndsWith(std::string_view tail, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    Json reply;
    do {
      const std::string id = std::to_string(++requests_);
      send("context " + id);
      const std::string prefix = "context " + id + " ";
      while (auto line = process_.nextLine(kLineTimeout)) {
        if (!line->starts_with(prefix)) continue;
        reply = Json::parse(line->substr(prefix.size()));
        break;
      }
      const std::string before =
          reply.contains("field") ? reply["field"].value("before", "") : std::string();
      if (before.ends_with(tail)) break;
      std::this_thread::sleep_for(200ms);
    } while (std::chrono::steady_clock::now() < end);
    return reply;
  }

 private:
  HelperProcess process_;
  int requests_ = 0;
};

struct TerminalCase {
  const char* name;
  std::vector<std::string> argv;
};

class TerminalPaste : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalPaste, LandsAtTheShellsPrompt) {
  const std::string pasted = "echo pasted-into-a-terminal";
  // xclip owns the clipboard and serves it until the desktop ends.
  DesktopWindow clipboard(
      {"/bin/sh", "-c", "printf %s \"$1\" | exec xclip -quiet -selection clipboard -loops 0 2>&1",
       "clipboard", pasted});
  ASSERT_TRUE(clipboard.waitFor(eventIs("output")));
  // First the helper, which tells applications that start later to expose
  // themselves (Qt does so only then).
  Helper helper;
  DesktopWindow terminal(GetParam().argv);
  // The shell's prompt ends with "# " for root and "$ " for others.
  const Json prompt = helper.contextUntilBeforeEndsWith(" ", kStartTimeout);
  ASSERT_TRUE(prompt.contains("field")) << prompt.dump();
  helper.send("paste");
  const Json reply = helper.contextUntilBeforeEndsWith(pasted, kSettleTimeout);
  ASSERT_TRUE(reply.contains("field")) << reply.dump();
  EXPECT_TRUE(reply["field"].value("before", "").ends_with(pasted)) << reply.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalPaste,
    testing::Values(TerminalCase{"GnomeTerminal", {"/usr/bin/gnome-terminal", "--wait"}},
                    TerminalCase{"Konsole", {"/usr/bin/konsole", "--separate"}}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
