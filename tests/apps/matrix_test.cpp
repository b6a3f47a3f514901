// The desktop helper against the applications people dictate into, each run
// once per process under a private headless desktop (see CMakeLists.txt):
// its context (application, title, field, caret, selection, password field),
// its paste, and a watch that learns a correction typed by a user. The
// helper starts first: it switches the accessibility bus on, which Qt,
// Chromium and Firefox look at when they start.
//
// Each check records what the table of docs/applications.md shows:
// the application's version, and the median time of a "context" reply.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "accessibility_probe.h"
#include "app_process.h"
#include "applications.h"
#include "desktop_state.h"
#include "documents.h"
#include "fake_user.h"
#include "helper_process.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLineTimeout = 10s;
// How long a real application may take to show a change over AT-SPI.
constexpr auto kSettleTimeout = 10s;
// A browser or an office suite starting with a new profile on a busy machine.
constexpr auto kStartTimeout = 120s;
// How long an application may take to load its document once its window
// is there.
constexpr auto kLoadTimeout = 30s;
// How long the helper may take to switch the accessibility bus on.
constexpr auto kSwitchTimeout = 5s;
// A watch starts 0.3 s after its command and samples every 0.4 s.
constexpr auto kWatchStarted = 1s;
// An idle report comes 3.2 s after the edit; a loaded machine adds to it.
constexpr auto kLearnTimeout = 15s;
// Between two requests to a real application: LibreOffice handles its input
// at a lower priority than accessibility calls, and calls back to back kept
// typed keys from it for seconds.
constexpr auto kPoll = 200ms;
// Between two walks of the whole tree, which cost an application far more.
constexpr auto kWalkPoll = 1s;
constexpr int kMedianRequests = 20;

const std::string kPasted = "pasted by the helper";
const std::string kSecret = "hunter2matrix";
const std::string kDictated = "we met at the cafe";
const std::string kCorrected = "we met at the diner";
const std::string kTyped = "echo alpha beta gamma";

// The helper as a parent drives it.
class Helper {
 public:
  Helper() : process_({.controlled = false, .executable = DESKTOP_HELPER_PATH}) {
    ready_ = process_.nextLine(kLineTimeout) == "ready";
  }

  bool ready() const { return ready_; }
  void send(std::string_view line) { process_.sendLine(line); }

  // The reply to one "context" request; other lines before it are kept.
  std::optional<Json> context() {
    const std::string id = std::to_string(++requests_);
    send("context " + id);
    const std::string prefix = "context " + id + " ";
    while (auto line = next(kLineTimeout)) {
      if (line->starts_with(prefix)) return Json::parse(line->substr(prefix.size()));
    }
    return std::nullopt;
  }

  // Asks until predicate holds of a reply, at most timeout; the last reply.
  Json contextWhen(const std::function<bool(const Json&)>& predicate,
                   std::chrono::milliseconds timeout = kSettleTimeout) {
    const auto end = Clock::now() + timeout;
    Json reply;
    do {
      if (auto next = context()) reply = std::move(*next);
      if (predicate(reply)) break;
      std::this_thread::sleep_for(kPoll);
    } while (Clock::now() < end);
    return reply;
  }

  // The next line that starts with prefix, at most timeout.
  std::optional<std::string> lineStarting(std::string_view prefix,
                                          std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (auto line = next(std::chrono::duration_cast<std::chrono::milliseconds>(
               std::max(Clock::duration::zero(), end - Clock::now())))) {
      if (line->starts_with(prefix)) return line;
    }
    return std::nullopt;
  }

  // Every line the helper wrote so far, once a spell reply proves it has
  // written everything that came before.
  const std::vector<std::string>& allLines() {
    send(R"(spell 999 {"words":["word"]})");
    lineStarting("spell 999 ", kLineTimeout);
    return lines_;
  }

 private:
  std::optional<std::string> next(std::chrono::milliseconds timeout) {
    auto line = process_.nextLine(timeout);
    if (line) lines_.push_back(*line);
    return line;
  }

  HelperProcess process_;
  bool ready_ = false;
  int requests_ = 0;
  std::vector<std::string> lines_;
};

bool hasField(const Json& reply) {
  return reply.contains("field");
}

// Whether "app" in reply names application.
bool namesApplication(const Json& reply, const Application& application) {
  const Json named = reply.value("app", Json());
  for (const auto& [key, value] : application.app.items()) {
    if (!named.is_object() || named.value(key, Json()) != value) return false;
  }
  return true;
}

// Whether the helper reads what it can of application's focused text: the
// field, or where it gives none, the application in front.
bool readsApplication(const Json& reply, const Application& application) {
  return application.field == FieldKind::terminalWithoutField ? namesApplication(reply, application)
                                                              : hasField(reply);
}

std::string tempDir() {
  std::string pattern = std::filesystem::temp_directory_path() / "matrix-XXXXXX";
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
    ::pclose(pipe);
  }
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// One application with the helper, the clipboard's owner and the user, for
// the whole process: the checks of one application share it, in order.
class Session {
 public:
  explicit Session(const Application& application) : application_(application) {
    workspace_.dir = tempDir();
    if (workspace_.dir.empty() || !prepare(application, workspace_)) {
      ADD_FAILURE() << "cannot prepare the workspace " << workspace_.dir;
      return;
    }
    clipboard_ = std::make_unique<AppProcess>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "printf %s \"$1\" | exec xclip -quiet -selection clipboard "
                                 "-loops 0",
                                 "clipboard", kPasted},
        workspace_.dir + "/xclip.log");
    helper_ = std::make_unique<Helper>();
    if (!helper_->ready()) {
      ADD_FAILURE() << "the helper did not say ready";
      return;
    }
    const auto end = Clock::now() + kSwitchTimeout;
    while (!(enabledAtStart_ = AccessibilityProbe::busEnabled().value_or(false)) &&
           Clock::now() < end) {
      std::this_thread::sleep_for(kPoll);
    }
    app_ = std::make_unique<AppProcess>(application.argv(workspace_), workspace_.dir + "/app.log");
    // A window shows its document's title a while after it becomes active,
    // and a title's change is no event on the root window.
    DesktopState desktop;
    const std::string title = application.title;
    std::optional<Window> window;
    for (const auto end = Clock::now() + kStartTimeout; !window && Clock::now() < end;) {
      window = desktop.activeWindow();
      if (window && desktop.titleOf(*window).find(title) == std::string::npos) window.reset();
      if (!window) std::this_thread::sleep_for(kPoll);
    }
    if (!window) {
      ADD_FAILURE() << application.display << " showed no window titled \"" << title
                    << "\"; its log:\n"
                    << app_->logTail();
      return;
    }
    windowPid_ = desktop.processOf(*window).value_or(-1);
    started_ = true;
    waitUntilLoaded();
  }

  ~Session() {
    // The application goes first, so that it cannot outlive the desktop's
    // clipboard or see the helper leave.
    app_.reset();
    helper_.reset();
    clipboard_.reset();
    if (!workspace_.dir.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(workspace_.dir, ignored);
    }
  }

  // An application is active before its text is there or has the focus,
  // and keys typed then are lost. Its text is there once it shows over
  // AT-SPI, and has the focus once the helper reads it (bounded: on an
  // application the helper cannot read, the checks say so).
  void waitUntilLoaded() {
    const std::string text = isTerminal(application_.field) ? "$ " : "Gamma line at the end";
    const auto end = Clock::now() + kLoadTimeout;
    bool shown = false, read = false;
    while (!(shown && read) && Clock::now() < end) {
      read = read || readsApplication(helper_->context().value_or(Json()), application_);
      shown = shown || probe_.anyTextHolds(windowPid_, text);
      if (!(shown && read)) std::this_thread::sleep_for(kWalkPoll);
    }
  }

  bool started() const { return started_; }
  bool enabledAtStart() const { return enabledAtStart_; }
  Helper& helper() { return *helper_; }
  FakeUser& user() { return user_; }
  AccessibilityProbe& probe() { return probe_; }
  pid_t windowPid() const { return windowPid_; }
  std::string logTail() const { return app_ ? app_->logTail() : ""; }

 private:
  const Application& application_;
  Workspace workspace_;
  std::unique_ptr<AppProcess> clipboard_;
  std::unique_ptr<Helper> helper_;
  std::unique_ptr<AppProcess> app_;
  FakeUser user_;
  AccessibilityProbe probe_;
  bool enabledAtStart_ = false;
  bool started_ = false;
  pid_t windowPid_ = -1;
};

std::unique_ptr<Session> session;

// Ends the application before the desktop does.
class EndSession : public testing::Environment {
 public:
  void TearDown() override { session.reset(); }
};

[[maybe_unused]] const auto* const kEndSession = testing::AddGlobalTestEnvironment(new EndSession);

Json field(std::string before, std::string selected, std::string after) {
  return {{"before", std::move(before)},
          {"selected", std::move(selected)},
          {"after", std::move(after)}};
}

Json fieldOf(const Json& reply) {
  return reply.value("field", Json());
}

// List markers at the start of a line ("• ", "1. "), which a reader may or
// may not carry into the text.
std::string withoutListMarkers(const std::string& text) {
  static const std::regex marker("(^|\n)(\u2022|\u25e6|[0-9]+\\.) ");
  return std::regex_replace(text, marker, "$1");
}

Json withoutListMarkers(const Json& field) {
  if (!field.is_object()) return field;
  Json plain = field;
  for (const char* key : {"before", "selected", "after"}) {
    if (plain.contains(key) && plain[key].is_string()) {
      plain[key] = withoutListMarkers(plain[key].get<std::string>());
    }
  }
  return plain;
}

bool isBlank(const std::string& text) {
  return text.find_first_not_of(" \t\n") == std::string::npos;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// How the checks type: key by key, each once the focused text shows the one
// before took effect; or all at once, where the focused element's caret does
// not follow typing (a terminal's, a rich editor's container).
enum class Typing { watched, blind };

class Matrix : public testing::TestWithParam<Application> {
 protected:
  void SetUp() override {
    const Application& app = GetParam();
    RecordProperty("application", app.display);
    const auto& all = applications();
    RecordProperty(
        "order",
        static_cast<int>(std::find_if(all.begin(), all.end(),
                                      [&](const Application& a) { return a.name == app.name; }) -
                         all.begin()));
    RecordProperty("version",
                   commandOutput(std::string("dpkg-query -W -f='${Version}' ") + app.package));
    if (!session) session = std::make_unique<Session>(app);
    if (!session->started()) GTEST_FAIL() << app.display << " did not start";
  }

  const Application& app() const { return GetParam(); }
  Helper& helper() { return session->helper(); }
  FakeUser& user() { return session->user(); }

  void chord(KeySym modifier, KeySym key, int times = 1) {
    const auto held = user().hold({modifier});
    for (int i = 0; i < times; ++i) user().tap(key);
  }

  void tapTimes(KeySym key, int times) {
    for (int i = 0; i < times; ++i) user().tap(key);
  }

  // Back at the first field with nothing half-typed: a terminal gets a fresh
  // prompt, the page and the Qt window give their first field the focus.
  void startOver() {
    if (isTerminal(app().field)) {
      chord(XK_Control_L, XK_c);
    } else {
      user().tap(XK_Escape);
      if (app().tabsToPassword > 0 || app().tabsToRichEditor > 0) user().tap(XK_F2);
    }
  }

  using Caret = AccessibilityProbe::Caret;

  // The focused text's caret, read past the helper.
  std::optional<Caret> caret() { return session->probe().focusedCaret(session->windowPid()); }

  // Waits until the focused text's caret satisfies predicate, at most
  // timeout; the last read.
  std::optional<Caret> caretWhen(const std::function<bool(const std::optional<Caret>&)>& predicate,
                                 std::chrono::milliseconds timeout = kSettleTimeout) {
    const auto end = Clock::now() + timeout;
    std::optional<Caret> now = caret();
    while (!predicate(now) && Clock::now() < end) {
      std::this_thread::sleep_for(kPoll);
      now = caret();
    }
    return now;
  }

  static std::string describe(const std::optional<Caret>& caret) {
    if (!caret) return "no focused text";
    return "caret " + std::to_string(caret->offset) + ", " + std::to_string(caret->selections) +
           " selections, text \"" + caret->text.substr(0, 300) + '"';
  }

  // Presses a key as a user who watches the screen does: the next one only
  // once the application shows this one took effect, in its focused text's
  // caret, selection or text. An application busy with other work takes its
  // input late, and keys sent before it took the previous ones are lost.
  // False, and the test fails, when the key shows no effect in time.
  bool pressSeen(const std::function<void()>& press, const std::string& what) {
    const std::optional<Caret> before = caret();
    press();
    const auto after = caretWhen([&](const std::optional<Caret>& now) { return now != before; });
    if (after == before) {
      ADD_FAILURE() << what << " showed no effect in " << kSettleTimeout.count() << " s; "
                    << describe(after);
      return false;
    }
    return true;
  }

  bool typeSeen(const std::string& text) {
    for (const char c : text) {
      if (!pressSeen([&] { user().type(std::string_view(&c, 1)); },
                     std::string("the key '") + c + "' of \"" + text + '"')) {
        return false;
      }
    }
    return true;
  }

  bool tapSeen(KeySym key, int times, const std::string& what) {
    for (int i = 0; i < times; ++i) {
      if (!pressSeen([&] { user().tap(key); }, what)) return false;
    }
    return true;
  }

  // Ctrl+End, and a wait until the caret is at the end of the document.
  bool toDocumentEnd() {
    chord(XK_Control_L, XK_End);
    const std::string last = "Gamma line at the end";
    const auto now = caretWhen([&](const std::optional<Caret>& c) {
      return c && c->text.ends_with(last) && c->offset == static_cast<int>(c->text.size());
    });
    if (!now || !now->text.ends_with(last) || now->offset != static_cast<int>(now->text.size())) {
      ADD_FAILURE() << "Control+End did not take the caret to the end; " << describe(now);
      return false;
    }
    return true;
  }

  // Waits until one of the application's texts holds needle, read past the
  // helper; false when none does in time.
  bool showsText(const std::string& needle) {
    const auto end = Clock::now() + kSettleTimeout;
    do {
      if (session->probe().anyTextHolds(session->windowPid(), needle)) return true;
      std::this_thread::sleep_for(kWalkPoll);
    } while (Clock::now() < end);
    return false;
  }

  // The application's texts that hold hint, for failure messages.
  std::string textsHolding(const std::string& hint) {
    std::string found;
    for (const std::string& text : session->probe().texts(session->windowPid())) {
      if (text.find(hint) != std::string::npos) found += "\n  \"" + text.substr(0, 300) + '"';
    }
    return found.empty() ? " none" : found;
  }

  std::string selections() {
    std::string found;
    for (const std::string& text : session->probe().selections(session->windowPid())) {
      found += "\n  \"" + text.substr(0, 300) + '"';
    }
    return found.empty() ? " none" : found;
  }

  // Dictated text typed at the end of the field, a watch on it, and the
  // user's correction of its last word: the watch must learn it.
  void expectWatchLearns(const std::string& lead, Typing typing) {
    if (typing == Typing::blind) {
      user().type(lead + kDictated);
    } else {
      ASSERT_TRUE(typeSeen(lead + kDictated));
    }
    ASSERT_TRUE(showsText(kDictated))
        << "the typed text never showed; the texts with \"Gamma\" or \"$\":"
        << textsHolding("Gamma") << textsHolding("$");
    helper().send(Json({{"text", kDictated}}).dump().insert(0, "watch "));
    std::this_thread::sleep_for(kWatchStarted);
    if (typing == Typing::blind) {
      tapTimes(XK_BackSpace, 4);
      user().type("diner");
    } else {
      ASSERT_TRUE(tapSeen(XK_BackSpace, 4, "BackSpace after the dictated text"));
      ASSERT_TRUE(typeSeen("diner"));
    }
    ASSERT_TRUE(showsText(kCorrected))
        << "the correction never showed; the texts with \"we met\":" << textsHolding("we met");
    const auto learn = helper().lineStarting("learn ", kLearnTimeout);
    ASSERT_TRUE(learn) << "no learn line; the focused text now: " << describe(caret())
                       << "\nthe helper's context now: "
                       << helper().context().value_or(Json()).dump();
    EXPECT_EQ(Json::parse(learn->substr(6)), Json({{"before", kDictated}, {"after", kCorrected}}));
  }
};

TEST_P(Matrix, AccessibilityIsOnBeforeTheApplicationStarts) {
  EXPECT_TRUE(session->enabledAtStart())
      << "org.a11y.Status.IsEnabled was still false " << kSwitchTimeout.count()
      << " s after the helper said ready";
}

TEST_P(Matrix, Context) {
  startOver();
  Json reply;
  if (app().field == FieldKind::terminalWithoutField) {
    user().type(kTyped);
    ASSERT_TRUE(showsText("$ " + kTyped)) << "the typed text never showed";
    reply = helper().contextWhen([&](const Json& r) { return namesApplication(r, app()); });
    EXPECT_FALSE(hasField(reply)) << reply.dump();
  } else if (app().field == FieldKind::terminal) {
    user().type(kTyped);
    reply = helper().contextWhen([](const Json& r) {
      const Json f = fieldOf(r);
      return f.is_object() && f.value("before", "").ends_with("$ " + kTyped) &&
             f.value("selected", "x").empty() && isBlank(f.value("after", "x"));
    });
    const Json f = fieldOf(reply);
    ASSERT_TRUE(f.is_object()) << reply.dump();
    EXPECT_TRUE(f.value("before", "").ends_with("$ " + kTyped)) << reply.dump();
    EXPECT_EQ(f.value("selected", "x"), "") << reply.dump();
    EXPECT_TRUE(isBlank(f.value("after", "x"))) << reply.dump();
  } else {
    chord(XK_Control_L, XK_End);
    const Json atEnd = field(kDocument, "", "");
    reply = helper().contextWhen([&](const Json& r) { return fieldOf(r) == atEnd; });
    EXPECT_EQ(fieldOf(reply), atEnd) << reply.dump();
    chord(XK_Control_L, XK_Home);
    const Json atStart = field("", "", kDocument);
    const Json replyAtStart =
        helper().contextWhen([&](const Json& r) { return fieldOf(r) == atStart; });
    EXPECT_EQ(fieldOf(replyAtStart), atStart) << replyAtStart.dump();
  }
  const Json application = reply.value("app", Json());
  for (const auto& [key, value] : app().app.items()) {
    EXPECT_EQ(application.value(key, Json()), value) << key << " in " << reply.dump();
  }
  EXPECT_NE(reply.value("window_title", "").find(app().title), std::string::npos) << reply.dump();

  std::vector<double> milliseconds;
  for (int request = 0; request < kMedianRequests; ++request) {
    const auto start = Clock::now();
    helper().context();
    milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.1f", median(milliseconds));
  RecordProperty("context_median_ms", figure);
}

TEST_P(Matrix, Selection) {
  if (isTerminal(app().field)) GTEST_SKIP() << "a terminal selects with the pointer";
  startOver();
  chord(XK_Control_L, XK_Home);
  const auto atStart = caretWhen([](const std::optional<Caret>& c) {
    return c && c->offset == 0 && c->selections == 0 && c->text.starts_with(kFirstLine);
  });
  ASSERT_TRUE(atStart && atStart->offset == 0 && atStart->selections == 0)
      << "Control+Home did not take the caret to the start; " << describe(atStart);
  chord(XK_Shift_L, XK_End);
  const auto selected = caretWhen([](const std::optional<Caret>& c) {
    return c && c->selections > 0 && c->offset == static_cast<int>(std::strlen(kFirstLine));
  });
  EXPECT_TRUE(selected && selected->selections > 0)
      << "Shift+End selected nothing; " << describe(selected);
  const std::string document = kDocument;
  const Json expected = field("", kFirstLine, document.substr(std::string(kFirstLine).size()));
  const Json reply = helper().contextWhen([&](const Json& r) { return fieldOf(r) == expected; });
  EXPECT_EQ(fieldOf(reply), expected)
      << reply.dump() << "\nthe selections the application shows over AT-SPI:" << selections();
  user().tap(XK_Home);
}

TEST_P(Matrix, PasswordFieldIsNeverRead) {
  if (app().tabsToPassword == 0) GTEST_SKIP() << "no password field";
  startOver();
  // The first field is read, which shows the helper reaches this window.
  ASSERT_TRUE(hasField(helper().contextWhen(hasField)));
  tapTimes(XK_Tab, app().tabsToPassword);
  user().type(kSecret);
  const Json reply = helper().contextWhen([](const Json& r) { return !hasField(r); });
  EXPECT_FALSE(hasField(reply)) << reply.dump();
  EXPECT_NE(reply.value("window_title", "").find(app().title), std::string::npos) << reply.dump();
  // A watch on the password's text never starts, so a change is not learnt.
  helper().send(Json({{"text", kSecret}}).dump().insert(0, "watch "));
  std::this_thread::sleep_for(kWatchStarted);
  user().type("x");
  helper().send("unwatch");
  for (const std::string& line : helper().allLines()) {
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    EXPECT_FALSE(line.starts_with("learn")) << line;
  }
}

TEST_P(Matrix, WatchLearnsACorrection) {
  if (app().field == FieldKind::terminalWithoutField) GTEST_SKIP() << "no field to watch";
  startOver();
  if (app().field == FieldKind::terminal) {
    expectWatchLearns("echo ", Typing::blind);
  } else {
    ASSERT_TRUE(toDocumentEnd());
    expectWatchLearns(" ", Typing::watched);
  }
}

TEST_P(Matrix, RichEditorContext) {
  if (app().tabsToRichEditor == 0) GTEST_SKIP() << "no rich editor";
  startOver();
  tapTimes(XK_Tab, app().tabsToRichEditor);
  chord(XK_Control_L, XK_End);
  const Json atEnd = field(kRichText, "", "");
  const Json reply =
      helper().contextWhen([&](const Json& r) { return withoutListMarkers(fieldOf(r)) == atEnd; });
  EXPECT_EQ(withoutListMarkers(fieldOf(reply)), atEnd) << reply.dump();

  chord(XK_Control_L, XK_Home);
  chord(XK_Shift_L, XK_End);
  const std::string text = kRichText;
  const Json selected = field("", kRichFirstLine, text.substr(std::string(kRichFirstLine).size()));
  const Json selection = helper().contextWhen(
      [&](const Json& r) { return withoutListMarkers(fieldOf(r)) == selected; });
  EXPECT_EQ(withoutListMarkers(fieldOf(selection)), selected) << selection.dump();
}

TEST_P(Matrix, RichEditorWatchLearnsACorrection) {
  if (app().tabsToRichEditor == 0) GTEST_SKIP() << "no rich editor";
  startOver();
  tapTimes(XK_Tab, app().tabsToRichEditor);
  chord(XK_Control_L, XK_End);
  expectWatchLearns(" ", Typing::blind);
}

TEST_P(Matrix, PasteLands) {
  startOver();
  if (app().field == FieldKind::document) chord(XK_Control_L, XK_End);
  ASSERT_EQ(commandOutput("xclip -o -selection clipboard"), kPasted);
  helper().send("paste");
  EXPECT_TRUE(showsText(kPasted)) << "no text of the application holds \"" << kPasted << '"';
}

INSTANTIATE_TEST_SUITE_P(Apps, Matrix, testing::ValuesIn(applications()),
                         [](const testing::TestParamInfo<Application>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
