// The desktop helper's accessibility side against real applications: what
// "context" returns, what a watch learns, a password field never read, the
// paste that lands before its Return, and applications that hang or exit.
#include <signal.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_window.h"
#include "fake_user.h"
#include "helper_process.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;

constexpr auto kLineTimeout = 10s;
// How long a real application may take to show a change over AT-SPI.
constexpr auto kSettleTimeout = 10s;
// A watch starts 0.3 s after its command and samples every 0.4 s.
constexpr auto kWatchStarted = 1s;

std::string windowScript(const char* name) {
  return (std::filesystem::path(__FILE__).parent_path() / "windows" / name).string();
}

class DesktopHelper {
 public:
  DesktopHelper() : process_({.controlled = false, .executable = DESKTOP_HELPER_PATH}) {
    EXPECT_EQ(process_.nextLine(kLineTimeout), "ready");
  }

  void send(std::string_view line) { process_.sendLine(line); }

  // The reply to one "context" request; lines of other kinds before it are
  // kept for seen().
  std::optional<Json> context(std::chrono::milliseconds timeout = kLineTimeout) {
    const std::string id = std::to_string(++requests_);
    send("context " + id);
    const std::string prefix = "context " + id + " ";
    while (auto line = process_.nextLine(timeout)) {
      if (line->starts_with(prefix)) return Json::parse(line->substr(prefix.size()));
      seen_.push_back(std::move(*line));
    }
    return std::nullopt;
  }

  // Asks for context until predicate holds of a reply, at most timeout; the
  // last reply either way. Applications show changes over AT-SPI a little
  // after they make them.
  Json contextWhen(const std::function<bool(const Json&)>& predicate,
                   std::chrono::milliseconds timeout = kSettleTimeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    Json reply;
    do {
      if (auto next = context()) reply = std::move(*next);
      if (predicate(reply)) break;
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return reply;
  }

  // The next line that starts with prefix, at most timeout.
  std::optional<std::string> lineStarting(std::string_view prefix,
                                          std::chrono::milliseconds timeout = kLineTimeout) {
    while (auto line = process_.nextLine(timeout)) {
      if (line->starts_with(prefix)) return line;
      seen_.push_back(std::move(*line));
    }
    return std::nullopt;
  }

  // Every line read so far that no wait asked for, then every line read from
  // now until a spell reply, which proves the helper still serves.
  std::vector<std::string> linesUntilSpellReply() {
    send(R"(spell 999 {"words":["word"]})");
    lineStarting("spell 999 ");
    return seen_;
  }

 private:
  HelperProcess process_;
  int requests_ = 0;
  std::vector<std::string> seen_;
};

bool hasField(const Json& reply) {
  return reply.contains("field");
}

Json field(std::string before, std::string selected, std::string after) {
  return {{"before", std::move(before)},
          {"selected", std::move(selected)},
          {"after", std::move(after)}};
}

struct ToolkitCase {
  const char* name;
  Toolkit toolkit;
};

const ToolkitCase kToolkits[] = {
    {"gtk3", Toolkit::gtk3},
    {"gtk4", Toolkit::gtk4},
    {"qt5", Toolkit::qt5},
};

std::string toolkitName(const testing::TestParamInfo<ToolkitCase>& info) {
  return info.param.name;
}

// Offsets count code points, as the windows take them; the replies count
// UTF-16 units. The thumbs-up is two units, the accent a combining mark.
struct CaretCase {
  const char* name;
  std::string text;
  int anchor;
  int caret;
  Json expected;
};

const std::string kThumbsUp = "\U0001F44D";
const std::string kAccented = "e\u0301";
const std::string kMixed = "a" + kThumbsUp + kAccented + "b";

const CaretCase kCaretCases[] = {
    {"CaretAfterEmoji", kMixed, 2, 2, field("a" + kThumbsUp, "", kAccented + "b")},
    {"CaretBetweenLetterAndMarkMovesBeforeTheLetter", kMixed, 3, 3,
     field("a" + kThumbsUp, "", kAccented + "b")},
    {"SelectionOverEmojiAndMark", kMixed, 1, 4, field("a", kThumbsUp + kAccented, "b")},
    {"ReversedSelection", kMixed, 4, 1, field("a", kThumbsUp + kAccented, "b")},
    {"CaretAtEnd", kMixed, 5, 5, field(kMixed, "", "")},
};

class ContextAroundCaret : public testing::TestWithParam<ToolkitCase> {};

TEST_P(ContextAroundCaret, CountsUtf16UnitsInEveryWidget) {
  DesktopWindow window(GetParam().toolkit, "Caret");
  ASSERT_TRUE(window.ready());
  DesktopHelper helper;
  for (const char* widget : {"entry", "text"}) {
    ASSERT_TRUE(window.command({{"command", "focus"}, {"widget", widget}}));
    for (const CaretCase& c : kCaretCases) {
      SCOPED_TRACE(std::string(widget) + ": " + c.name);
      ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", widget}, {"text", c.text}}));
      ASSERT_TRUE(window.command(
          {{"command", "select"}, {"widget", widget}, {"anchor", c.anchor}, {"caret", c.caret}}));
      const Json reply =
          helper.contextWhen([&](const Json& r) { return r.value("field", Json()) == c.expected; });
      EXPECT_EQ(reply.value("field", Json()), c.expected) << reply.dump();
      EXPECT_EQ(reply.value("window_title", ""), "Caret");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ContextAroundCaret, testing::ValuesIn(kToolkits), toolkitName);

struct ApplicationCase {
  const char* name;
  std::vector<std::string> argv;
  std::string title;
  Json app;  // what "app" must hold
};

class WindowAndApplication : public testing::TestWithParam<ApplicationCase> {};

TEST_P(WindowAndApplication, AreNamed) {
  DesktopWindow window(GetParam().argv);
  ASSERT_TRUE(window.waitFor(eventIs("ready"), DesktopWindow::kStartTimeout));
  DesktopHelper helper;
  const Json reply = helper.contextWhen([](const Json& r) { return hasField(r); });
  EXPECT_EQ(reply.value("window_title", ""), GetParam().title) << reply.dump();
  EXPECT_EQ(reply.value("app", Json()), GetParam().app) << reply.dump();
}

const std::string kTitle = "Notes \u2014 \"draft\" \u2713";

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowAndApplication,
    testing::Values(ApplicationCase{"Gtk3WithoutApplicationIdHasTheWindowClass",
                                    {"/usr/bin/python3", windowScript("gtk3_window.py"), kTitle},
                                    kTitle,
                                    {{"name", "gtk3_window.py"}, {"bundle_id", "Gtk3_window.py"}}},
                    ApplicationCase{"Gtk3ApplicationHasItsId",
                                    {"/usr/bin/python3", windowScript("gtk3_application_window.py"),
                                     kTitle, "org.example.Notes"},
                                    kTitle,
                                    {{"name", "gtk3_application_window.py"},
                                     {"bundle_id", "org.example.Notes"}}},
                    ApplicationCase{"Qt5",
                                    {"/usr/bin/python3", windowScript("qt5_window.py"), kTitle},
                                    kTitle,
                                    {{"name", "qt5_window.py"}, {"bundle_id", "qt5_window.py"}}}),
    [](const testing::TestParamInfo<ApplicationCase>& info) { return info.param.name; });

TEST(ThirdPartyApplication, ZenitysEntryIsRead) {
  DesktopWindow zenity(zenityEntry("Zenity entry"));
  DesktopHelper helper;
  FakeUser user;
  // Typed only once zenity has the focus: its entry then reads empty.
  const Json empty =
      helper.contextWhen([](const Json& r) { return hasField(r); }, DesktopWindow::kStartTimeout);
  ASSERT_TRUE(hasField(empty)) << empty.dump();
  user.type("Typed by a user");
  // A reply without a field (the entry out of reach of the accessibility
  // calls' timeouts on a loaded machine) does not end the wait.
  const Json reply = helper.contextWhen(
      [](const Json& r) { return hasField(r) && r["field"] == field("Typed by a user", "", ""); });
  EXPECT_EQ(reply.value("field", Json()), field("Typed by a user", "", "")) << reply.dump();
  EXPECT_EQ(reply.value("window_title", ""), "Zenity entry");
  EXPECT_EQ(reply.value("app", Json()), Json({{"name", "zenity"}, {"bundle_id", "Zenity"}}));
}

class PasswordField : public testing::TestWithParam<ToolkitCase> {};

TEST_P(PasswordField, IsNeverRead) {
  const std::string secret = "hunter2";
  DesktopWindow window(GetParam().toolkit, "Sign in");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "user"}}));
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "password"}, {"text", secret}}));
  DesktopHelper helper;
  // The entry is read, which shows the helper reaches this window at all.
  ASSERT_TRUE(hasField(helper.contextWhen(hasField)));
  ASSERT_TRUE(window.command({{"command", "focus"}, {"widget", "password"}}));
  ASSERT_TRUE(window.command({{"command", "select"}, {"widget", "password"}, {"caret", 7}}));
  const Json reply = helper.contextWhen([](const Json& r) { return !hasField(r); });
  EXPECT_FALSE(hasField(reply)) << reply.dump();
  EXPECT_EQ(reply.value("window_title", ""), "Sign in");

  // A watch on the password's text never starts, so a change is not learnt.
  helper.send(R"(watch {"text":")" + secret + R"("})");
  std::this_thread::sleep_for(kWatchStarted);
  FakeUser user;
  user.type("x");
  ASSERT_TRUE(window.waitFor(textIs("password", secret + "x")));
  helper.send("unwatch");
  for (const std::string& line : helper.linesUntilSpellReply()) {
    EXPECT_EQ(line.find("hunter"), std::string::npos) << line;
    EXPECT_FALSE(line.starts_with("learn")) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, PasswordField, testing::ValuesIn(kToolkits), toolkitName);

// Under ThreadSanitizer this process takes about 0.4 s to receive 1 MiB of
// text over D-Bus (every read and copy goes through its interceptors), more
// than the 0.1 s a query may wait.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitizer = false;
#endif

TEST(LargeTextView, IsCutToTheLimits) {
  if (kThreadSanitizer) GTEST_SKIP() << "a 1 MiB read cannot fit the timeout under ThreadSanitizer";
  // 1 MiB of numbered lines; ASCII, so units are bytes.
  std::string text;
  for (int line = 0; text.size() < (1u << 20); ++line) {
    text += "line " + std::to_string(line) + " of a large text view\n";
  }
  const int length = static_cast<int>(text.size());
  DesktopWindow window(Toolkit::gtk3, "Large");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "focus"}, {"widget", "text"}}));
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "text"}, {"text", text}}));
  DesktopHelper helper;
  struct Case {
    const char* name;
    int anchor;
    int caret;
    Json expected;
  };
  const int middle = length / 2;
  const Case cases[] = {
      {"CaretAtEnd", length, length, field(text.substr(length - 500), "", "")},
      {"CaretAtStart", 0, 0, field("", "", text.substr(0, 200))},
      {"LongSelection", middle, middle + 700,
       field(text.substr(middle - 500, 500), text.substr(middle, 500),
             text.substr(middle + 700, 200))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(window.command(
        {{"command", "select"}, {"widget", "text"}, {"anchor", c.anchor}, {"caret", c.caret}}));
    const Json reply =
        helper.contextWhen([&](const Json& r) { return r.value("field", Json()) == c.expected; });
    EXPECT_EQ(reply.value("field", Json()), c.expected);
  }
}

class Watch : public testing::TestWithParam<ToolkitCase> {};

TEST_P(Watch, LearnsACorrectionTypedIntoTheWidget) {
  DesktopWindow window(GetParam().toolkit, "Watch");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command(
      {{"command", "set-text"}, {"widget", "entry"}, {"text", "We met at the cafe today"}}));
  // The caret right after the inserted text, as a paste leaves it.
  ASSERT_TRUE(window.command({{"command", "select"}, {"widget", "entry"}, {"caret", 18}}));
  DesktopHelper helper;
  ASSERT_TRUE(hasField(helper.contextWhen(hasField)));
  helper.send(R"(watch {"text":"at the cafe"})");
  std::this_thread::sleep_for(kWatchStarted);
  FakeUser user;
  user.tap(XK_BackSpace);
  user.type("Cafe");
  ASSERT_TRUE(window.waitFor(textIs("entry", "We met at the cafCafe today")));
  const auto learn = helper.lineStarting("learn ");
  ASSERT_TRUE(learn);
  EXPECT_EQ(Json::parse(learn->substr(6)),
            Json({{"before", "at the cafe"}, {"after", "at the cafCafe"}}));
}

INSTANTIATE_TEST_SUITE_P(Toolkits, Watch, testing::ValuesIn(kToolkits), toolkitName);

TEST(ApplicationExit, DuringAWatchReportsTheLastEdit) {
  auto window = std::make_unique<DesktopWindow>(Toolkit::gtk3, "Exit");
  ASSERT_TRUE(window->ready());
  ASSERT_TRUE(window->command({{"command", "set-text"}, {"widget", "entry"}, {"text", "helo"}}));
  ASSERT_TRUE(window->command({{"command", "select"}, {"widget", "entry"}, {"caret", 4}}));
  DesktopHelper helper;
  ASSERT_TRUE(hasField(helper.contextWhen(hasField)));
  helper.send(R"(watch {"text":"helo"})");
  std::this_thread::sleep_for(kWatchStarted);
  FakeUser user;
  user.tap(XK_Left);
  user.type("l");
  ASSERT_TRUE(window->waitFor(textIs("entry", "hello")));
  // A tick sees the edit well before the 3 s of quiet that would report it.
  std::this_thread::sleep_for(1s);
  ::kill(window->pid(), SIGKILL);
  window.reset();
  const auto learn = helper.lineStarting("learn ");
  ASSERT_TRUE(learn);
  EXPECT_EQ(Json::parse(learn->substr(6)), Json({{"before", "helo"}, {"after", "hello"}}));
  const std::optional<Json> after = helper.context();
  ASSERT_TRUE(after);
  EXPECT_FALSE(hasField(*after));
}

TEST(HungApplication, IsBoundedByTheTimeouts) {
  DesktopWindow window(Toolkit::gtk3, "Hung");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "alive"}}));
  ASSERT_TRUE(window.command({{"command", "select"}, {"widget", "entry"}, {"caret", 5}}));
  DesktopHelper helper;
  ASSERT_TRUE(hasField(helper.contextWhen(hasField)));
  ASSERT_EQ(::kill(window.pid(), SIGSTOP), 0);
  // Each query waits 0.1 s or 0.25 s; three replies in 3 s are bounded by
  // them, where libatspi alone would wait 25 s for the first.
  for (int request = 0; request < 3; ++request) {
    const std::optional<Json> reply = helper.context(3s);
    ASSERT_TRUE(reply) << "request " << request;
    EXPECT_FALSE(hasField(*reply)) << reply->dump();
    EXPECT_EQ(reply->value("window_title", ""), "Hung") << reply->dump();  // from the X server
  }
  ASSERT_EQ(::kill(window.pid(), SIGCONT), 0);
  const Json recovered = helper.contextWhen(hasField);
  EXPECT_EQ(recovered.value("field", Json()), field("alive", "", "")) << recovered.dump();
}

TEST(ApplicationWithoutAccessibility, HasItsWindowAndNoField) {
  // NO_AT_BRIDGE keeps a GTK application off the accessibility bus.
  DesktopWindow window({"/usr/bin/env", "NO_AT_BRIDGE=1", "/usr/bin/python3",
                        windowScript("gtk3_window.py"), "Hidden"});
  ASSERT_TRUE(window.waitFor(eventIs("ready"), DesktopWindow::kStartTimeout));
  DesktopHelper helper;
  for (int request = 0; request < 3; ++request) {
    const std::optional<Json> reply = helper.context(2s);
    ASSERT_TRUE(reply) << "request " << request;
    EXPECT_EQ(*reply, Json({{"app", {{"name", "gtk3_window.py"}, {"bundle_id", "Gtk3_window.py"}}},
                            {"window_title", "Hidden"}}));
  }
}

class PasteThenEnter : public testing::TestWithParam<ToolkitCase> {};

TEST_P(PasteThenEnter, SubmitsThePastedText) {
  const std::string pasted = "pasted by the helper";
  DesktopWindow clipboard(clipboardServing(pasted));
  ASSERT_TRUE(clipboard.waitFor(eventIs("output")));
  DesktopWindow window(GetParam().toolkit, "Paste");
  ASSERT_TRUE(window.ready());
  DesktopHelper helper;
  ASSERT_TRUE(hasField(helper.contextWhen(hasField)));
  helper.send("paste");
  helper.send("enter");
  const auto activated = window.waitFor(eventIs("activate"));
  ASSERT_TRUE(activated) << Json(window.events()).dump();
  EXPECT_EQ((*activated)["text"], pasted);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, PasteThenEnter, testing::ValuesIn(kToolkits), toolkitName);

}  // namespace
