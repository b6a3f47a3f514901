// A rich editor in Chromium, started after the helper without any
// accessibility flag: the helper switches accessibility on, "context" gives
// the text the user sees around the caret and a selection across paragraphs,
// and a watch follows a correction inside it. Chromium starts once.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "context_client.h"
#include "desktop_window.h"
#include "fake_user.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;

// Chromium's first window and its page's elements, on a loaded machine.
constexpr auto kPageTimeout = 60s;
// What a real application takes to show a change over AT-SPI.
constexpr auto kSettleTimeout = 10s;

// The bus property that tells applications an assistive technology listens.
std::string accessibilityEnabled() {
  const std::unique_ptr<FILE, decltype(&pclose)> out(
      popen("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
            "org.freedesktop.DBus.Properties.Get org.a11y.Status IsEnabled 2>/dev/null",
            "r"),
      pclose);
  std::string text;
  char buffer[256];
  while (out && fgets(buffer, sizeof buffer, out.get()) != nullptr) text += buffer;
  return text;
}

TEST(RichEditorInChromium, ReadsAndWatchesTheTextTheUserSees) {
  // A fresh session says no assistive technology listens; the helper says one does.
  ContextClient helper;
  // A first reply: the helper has met the accessibility bus.
  helper.contextUntil([](const Json&) { return true; }, 0s);
  EXPECT_NE(accessibilityEnabled().find("true"), std::string::npos);

  const std::filesystem::path profile =
      std::filesystem::temp_directory_path() / ("rich-chromium-" + std::to_string(getpid()));
  const std::string page =
      "file://" +
      (std::filesystem::path(__FILE__).parent_path() / "windows" / "rich_editor.html").string();
  // Root needs no sandbox; nothing here asks for accessibility.
  DesktopWindow chromium({"/usr/bin/chromium", "--no-sandbox", "--no-first-run", "--disable-gpu",
                          "--user-data-dir=" + profile.string(), page});

  const Json expected = {
      {"before", "First paragraph here.\nSec"},
      {"selected", ""},
      {"after", "ond bold and a link end.\n\u2022 item one\n\u2022 item two\nLast line."}};
  const Json reply = helper.contextUntil(
      [&](const Json& r) {
        return r.value("field", Json()) == expected &&
               r.value("window_title", "") == "Rich editor - Chromium";
      },
      kPageTimeout);
  EXPECT_EQ(reply.value("field", Json()), expected) << reply.dump();
  EXPECT_EQ(reply.value("window_title", ""), "Rich editor - Chromium");

  // A selection from the end of the first paragraph into the second.
  FakeUser user;
  {
    const HeldKeys shift(user, {XK_Shift_L});
    for (int left = 0; left < 5; ++left) user.tap(XK_Left);
  }
  const Json selected = {
      {"before", "First paragraph here"},
      {"selected", ".\nSec"},
      {"after", "ond bold and a link end.\n\u2022 item one\n\u2022 item two\nLast line."}};
  const Json selection = helper.contextUntil(
      [&](const Json& r) { return r.value("field", Json()) == selected; }, kSettleTimeout);
  EXPECT_EQ(selection.value("field", Json()), selected) << selection.dump();
  // The caret back after "Sec".
  user.tap(XK_Right);
  ASSERT_EQ(helper
                .contextUntil([&](const Json& r) { return r.value("field", Json()) == expected; },
                              kSettleTimeout)
                .value("field", Json()),
            expected);

  // "Sec" as if dictated before the caret; the user adds to it.
  helper.send(R"(watch {"text":"Sec"})");
  std::this_thread::sleep_for(1s);
  user.type("ts");
  const auto learn = helper.lineStarting("learn ", 10s);
  ASSERT_TRUE(learn) << "the field after typing: "
                     << helper.contextUntil([](const Json&) { return true; }, 0s).dump();
  EXPECT_EQ(Json::parse(learn->substr(6)), Json({{"before", "Sec"}, {"after", "Sects"}}));
  std::filesystem::remove_all(profile);
}

}  // namespace
