// "paste" into terminal emulators, which take Control+Shift+V: with
// Control+V the shell would get a control character and show nothing. Their
// text counts as a field, the caret where the shell's cursor is.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context_client.h"
#include "desktop_window.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;

// A terminal's window and shell, on a loaded machine.
constexpr auto kStartTimeout = 60s;
constexpr auto kSettleTimeout = 10s;

// Whether the text before the caret ends with tail.
std::function<bool(const Json&)> beforeEndsWith(std::string tail) {
  return [tail = std::move(tail)](const Json& reply) {
    return reply.contains("field") && reply["field"].value("before", "").ends_with(tail);
  };
}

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
  ContextClient helper;
  DesktopWindow terminal(GetParam().argv);
  // The shell's prompt ends with "# " for root and "$ " for others.
  const Json prompt = helper.contextUntil(beforeEndsWith(" "), kStartTimeout);
  ASSERT_TRUE(prompt.contains("field")) << prompt.dump();
  helper.send("paste");
  const Json reply = helper.contextUntil(beforeEndsWith(pasted), kSettleTimeout);
  ASSERT_TRUE(reply.contains("field")) << reply.dump();
  EXPECT_TRUE(reply["field"].value("before", "").ends_with(pasted)) << reply.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalPaste,
    testing::Values(TerminalCase{"GnomeTerminal", {"/usr/bin/gnome-terminal", "--wait"}},
                    TerminalCase{"Konsole", {"/usr/bin/konsole", "--separate"}}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
