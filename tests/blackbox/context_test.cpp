// The "context" request seen from outside: the snapshot's keys as the desktop
// offers or withholds them, the accessibility calls made, and the reply line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_requests.h"
#include "helper_process.h"

namespace {

using platform::Json;
// Snapshots are compared without regard to the order of their keys.
using Unordered = nlohmann::json;

Json request(std::string_view text) {
  return Json::parse(text);
}

const Json kNotes =
    request(R"({"op":"front","app":{"pid":100,"name":"Notes","bundle_id":"com.example.notes"}})");
const Json kDraft = request(R"({"op":"window","title":"Draft"})");
const Json kFocusE1 = request(R"({"op":"focus","element":"e1"})");
const Json kHello =
    request(R"({"op":"element","id":"e1","value":"Hello world","selection":[5,0]})");

Json field(std::string before, std::string selected, std::string after) {
  return {{"before", std::move(before)},
          {"selected", std::move(selected)},
          {"after", std::move(after)}};
}
std::string run(char letter, std::size_t count) {
  return std::string(count, letter);
}

const std::string kAcute = "e\u0301";
const std::string kEmoji = "\U0001F600";
const Json kNotesApp = {{"name", "Notes"}, {"bundle_id", "com.example.notes"}};

HelperOptions optionsWith(std::vector<Json> world) {
  HelperOptions options;
  options.setup = std::move(world);
  return options;
}

// Starts the helper with the desktop set up as world.
class ContextHelper {
 public:
  explicit ContextHelper(std::vector<Json> world) : helper_(optionsWith(std::move(world))) {
    EXPECT_EQ(helper_.nextLine(), "ready");
    helper_.control({{"op", "axlog"}});
  }
  ~ContextHelper() {
    helper_.idle();
    EXPECT_EQ(helper_.control({{"op", "live"}}).value("objects", -1), 0) << "leaked references";
    EXPECT_EQ(helper_.stderrBytes(), "");
  }

  // The lines written in reply to these input lines.
  std::vector<std::string> ask(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) helper_.sendLine(line);
    helper_.idle();
    return helper_.takeLines();
  }
  // The snapshot of one request, after checking its reply line's frame.
  Unordered snapshot() {
    const std::vector<std::string> lines = ask({"context 1"});
    EXPECT_EQ(lines.size(), 1u);
    if (lines.size() != 1 || !lines[0].starts_with("context 1 ")) {
      ADD_FAILURE() << "no single reply: " << testing::PrintToString(lines);
      return nullptr;
    }
    return Unordered::parse(lines[0].substr(10));
  }
  Json axlog() { return helper_.control({{"op", "axlog"}})["calls"]; }

 private:
  HelperProcess helper_;
};

struct SnapshotCase {
  const char* name;
  std::vector<Json> world;
  Unordered expected;
};

void PrintTo(const SnapshotCase& c, std::ostream* out) {
  *out << c.name;
}

class SnapshotTable : public testing::TestWithParam<SnapshotCase> {};

TEST_P(SnapshotTable, KeysPresentExactlyWhenAvailable) {
  ContextHelper helper(GetParam().world);
  EXPECT_EQ(helper.snapshot(), GetParam().expected);
}

const SnapshotCase kSnapshotCases[] = {
    {"noApplication", {request(R"({"op":"front","app":null})")}, Unordered::object()},
    {"applicationOnly", {kNotes}, {{"app", kNotesApp}}},
    {"nameOnly",
     {request(R"({"op":"front","app":{"pid":7,"name":"Notes"}})")},
     {{"app", {{"name", "Notes"}}}}},
    {"bundleIdOnly",
     {request(R"({"op":"front","app":{"pid":7,"bundle_id":"com.example.notes"}})")},
     {{"app", {{"bundle_id", "com.example.notes"}}}}},
    {"neitherNameNorBundleId",
     {request(R"({"op":"front","app":{"pid":7}})"), kDraft},
     {{"window_title", "Draft"}}},
    {"windowTitle", {kNotes, kDraft}, {{"app", kNotesApp}, {"window_title", "Draft"}}},
    {"emptyWindowTitle", {kNotes, request(R"({"op":"window","title":""})")}, {{"app", kNotesApp}}},
    {"windowWithoutTitle",
     {kNotes, request(R"({"op":"window","title":null})")},
     {{"app", kNotesApp}}},
    {"noWindow", {kNotes, request(R"({"op":"window","window":null})")}, {{"app", kNotesApp}}},
    {"titleUnreadable",
     {kNotes, kDraft, fault("window", "AXTitle", -25204), kFocusE1, kHello},
     {{"app", kNotesApp}, {"field", field("Hello", "", " world")}}},
    {"focusedWindowUnreadable",
     {kNotes, kDraft, fault("app", "AXFocusedWindow", -25204), kFocusE1, kHello},
     {{"app", kNotesApp}, {"field", field("Hello", "", " world")}}},
    {"longTitleKeepsItsStart",
     {kNotes, {{"op", "window"}, {"title", run('T', 199) + kEmoji + "x"}}},
     {{"app", kNotesApp}, {"window_title", run('T', 199)}}},
    {"titleOfTwoHundredUnits",
     {kNotes, {{"op", "window"}, {"title", run('T', 200)}}},
     {{"app", kNotesApp}, {"window_title", run('T', 200)}}},
    {"plainField",
     {kNotes, kDraft, kFocusE1, kHello},
     {{"app", kNotesApp}, {"window_title", "Draft"}, {"field", field("Hello", "", " world")}}},
    {"selection",
     {kNotes, kFocusE1, element({{"value", "Hello world"}, {"selection", {6, 5}}})},
     {{"app", kNotesApp}, {"field", field("Hello ", "world", "")}}},
    {"emptyField",
     {kNotes, kFocusE1, element({{"value", ""}, {"selection", {0, 0}}})},
     {{"app", kNotesApp}, {"field", field("", "", "")}}},
    {"caretPastTheEnd",
     {kNotes, kFocusE1, element({{"value", "abc"}, {"selection", {99, 4}}})},
     {{"app", kNotesApp}, {"field", field("abc", "", "")}}},
    {"caretInsideSurrogatePair",
     {kNotes, kFocusE1, element({{"value", "ab" + kEmoji + "cd"}, {"selection", {3, 0}}})},
     {{"app", kNotesApp}, {"field", field("ab", "", kEmoji + "cd")}}},
    {"caretInsideCombiningSequence",
     {kNotes, kFocusE1, element({{"value", "x" + kAcute + "y"}, {"selection", {2, 1}}})},
     {{"app", kNotesApp}, {"field", field("x", kAcute, "y")}}},
    {"nonAsciiText",
     {kNotes, kFocusE1, element({{"value", "café ☕ naïve"}, {"selection", {5, 1}}})},
     {{"app", kNotesApp}, {"field", field("café ", "☕", " naïve")}}},
    {"secureField",
     {kNotes, kDraft, kFocusE1, kHello, element({{"subrole", "AXSecureTextField"}})},
     {{"app", kNotesApp}, {"window_title", "Draft"}}},
    {"otherSubrole",
     {kNotes, kFocusE1, kHello, element({{"subrole", "AXSearchField"}})},
     {{"app", kNotesApp}, {"field", field("Hello", "", " world")}}},
    {"subroleNoValue",
     {kNotes, kFocusE1, kHello, fault("e1", "AXSubrole", -25212)},
     {{"app", kNotesApp}, {"field", field("Hello", "", " world")}}},
    {"subroleUnsupported",
     {kNotes, kFocusE1, kHello, fault("e1", "AXSubrole", -25205)},
     {{"app", kNotesApp}, {"field", field("Hello", "", " world")}}},
    {"subroleCannotComplete",
     {kNotes, kDraft, kFocusE1, kHello, fault("e1", "AXSubrole", -25204)},
     {{"app", kNotesApp}, {"window_title", "Draft"}}},
    {"subroleApiDisabled",
     {kNotes, kFocusE1, kHello, fault("e1", "AXSubrole", -25211)},
     {{"app", kNotesApp}}},
    {"noFocusedElement",
     {kNotes, kDraft, request(R"({"op":"focus","element":null})")},
     {{"app", kNotesApp}, {"window_title", "Draft"}}},
    {"focusUnreadable",
     {kNotes, kFocusE1, kHello, fault("app", "AXFocusedUIElement", -25204)},
     {{"app", kNotesApp}}},
    {"elementWithoutAttributes", {kNotes, kFocusE1}, {{"app", kNotesApp}}},
    {"numericValue",
     {kNotes, kFocusE1, element({{"value", 0.5}, {"selection", {0, 0}}})},
     {{"app", kNotesApp}}},
    {"valueUnreadable",
     {kNotes, kFocusE1, kHello, fault("e1", "AXValue", -25204)},
     {{"app", kNotesApp}}},
    {"noSelection",
     {kNotes, kFocusE1, element({{"value", "Hello"}, {"selection", nullptr}})},
     {{"app", kNotesApp}}},
    {"selectionNotARange",
     {kNotes, kFocusE1, element({{"value", "Hello"}, {"selection", "bad"}})},
     {{"app", kNotesApp}}},
    {"selectionUnreadable",
     {kNotes, kFocusE1, kHello, fault("e1", "AXSelectedTextRange", -25204)},
     {{"app", kNotesApp}}},
    {"longFieldCutOnClusters",
     {kNotes, kFocusE1,
      element({{"value", run('x', 99) + kAcute + run('y', 499) + run('s', 499) + kAcute +
                             run('s', 199) + run('a', 199) + kEmoji + run('a', 100)},
               {"selection", {600, 700}}})},
     {{"app", kNotesApp}, {"field", field(run('y', 499), run('s', 499), run('a', 199))}}},
    {"longFieldAtTheLimits",
     {kNotes, kFocusE1,
      element(
          {{"value", run('b', 600) + run('s', 700) + run('a', 300)}, {"selection", {600, 700}}})},
     {{"app", kNotesApp}, {"field", field(run('b', 500), run('s', 500), run('a', 200))}}},
};

INSTANTIATE_TEST_SUITE_P(Context, SnapshotTable, testing::ValuesIn(kSnapshotCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContextReply, NoApplicationGivesAnEmptyObject) {
  ContextHelper helper(std::vector{request(R"({"op":"front","app":null})")});
  EXPECT_EQ(helper.ask({"context 9"}), std::vector<std::string>{"context 9 {}"});
}

TEST(ContextReply, EchoesTheIdAsWrittenInRequestOrder) {
  ContextHelper helper(std::vector{kNotes});
  const std::vector<std::string> ids = {"+42", "007", "-1", "3", "0", "-0", "+000", "12", "1"};
  std::vector<std::string> lines;
  for (const std::string& id : ids) lines.push_back("context " + id);
  const std::vector<std::string> replies = helper.ask(lines);
  ASSERT_EQ(replies.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string prefix = "context " + ids[i] + " ";
    ASSERT_TRUE(replies[i].starts_with(prefix)) << replies[i];
    EXPECT_EQ(Unordered::parse(replies[i].substr(prefix.size())), Unordered({{"app", kNotesApp}}));
  }
}

TEST(ContextReply, LineBreaksAndQuotesStayInsideOneLine) {
  const std::string text = "one\ntwo\r\"three\"\t\\four";
  ContextHelper helper({kNotes,
                        {{"op", "window"}, {"title", "a \"quoted\"\ntitle"}},
                        kFocusE1,
                        element({{"value", text}, {"selection", {4, 3}}})});
  const std::vector<std::string> replies = helper.ask({"context 5"});
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(replies[0].find(R"(one\n)"), std::string::npos) << replies[0];
  EXPECT_NE(replies[0].find(R"(\"quoted\")"), std::string::npos) << replies[0];
  EXPECT_EQ(replies[0].find('\r'), std::string::npos) << replies[0];
  const Unordered snapshot = Unordered::parse(replies[0].substr(std::string("context 5 ").size()));
  EXPECT_EQ(snapshot["window_title"], "a \"quoted\"\ntitle");
  EXPECT_EQ(snapshot["field"], Unordered(field("one\n", "two", "\r\"three\"\t\\four")));
}

TEST(ContextReply, AHugeFieldGivesABoundedReply) {
  ContextHelper helper(
      {kFocusE1, request(R"({"op":"front","app":{"pid":3}})"),
       element({{"value", run('w', 400'000)}, {"selection", {200'000, 100'000}}})});
  const std::vector<std::string> replies = helper.ask({"context 1"});
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_LT(replies[0].size(), 1300u);
  EXPECT_EQ(Unordered::parse(replies[0].substr(10)),
            Unordered({{"field", field(run('w', 500), run('w', 500), run('w', 200))}}));
}

TEST(ContextReply, AnsweredBeforeTheEndOfInputEndsTheProcess) {
  HelperProcess helper(optionsWith({kNotes}));
  ASSERT_EQ(helper.nextLine(), "ready");
  helper.sendLine("context 77");
  helper.closeStdin();
  EXPECT_EQ(helper.nextLine(),
            R"(context 77 {"app":{"name":"Notes","bundle_id":"com.example.notes"}})");
  EXPECT_EQ(helper.waitExit(), 0);
}

// The accessibility calls of a request, in order.
struct CallsCase {
  const char* name;
  std::vector<Json> world;
  std::vector<std::string> calls;  // "front", "set <element> <attribute>",
                                   // "timeout <element> <seconds>", "copy <element> <attribute>"
};

std::vector<std::string> describe(const Json& calls) {
  std::vector<std::string> out;
  for (const Json& call : calls) {
    const std::string kind = call.value("call", "");
    if (kind == "front") {
      out.push_back(kind);
    } else if (kind == "timeout") {
      std::ostringstream seconds;
      seconds << call.value("seconds", 0.0);
      out.push_back(kind + " " + call.value("element", "") + " " + seconds.str());
    } else {
      out.push_back(kind + " " + call.value("element", "") + " " + call.value("attribute", ""));
    }
  }
  return out;
}

void PrintTo(const CallsCase& c, std::ostream* out) {
  *out << c.name;
}

class CallsTable : public testing::TestWithParam<CallsCase> {};

TEST_P(CallsTable, AccessibilityCallsInOrder) {
  ContextHelper helper(GetParam().world);
  ASSERT_EQ(helper.ask({"context 1"}).size(), 1u);
  EXPECT_EQ(describe(helper.axlog()), GetParam().calls);
}

const std::vector<std::string> kUpToSubrole = {
    "front",
    "set app AXManualAccessibility",
    "timeout app 0.1",
    "copy app AXFocusedWindow",
    "copy window AXTitle",
    "copy app AXFocusedUIElement",
    "timeout e1 0.1",
    "copy e1 AXSubrole",
};

std::vector<std::string> upToSubroleThen(std::vector<std::string> more) {
  std::vector<std::string> calls = kUpToSubrole;
  calls.insert(calls.end(), more.begin(), more.end());
  return calls;
}

const CallsCase kCallsCases[] = {
    {"noApplication", {request(R"({"op":"front","app":null})")}, {"front"}},
    {"readableField",
     {kNotes, kDraft, kFocusE1, kHello},
     upToSubroleThen({"copy e1 AXValue", "copy e1 AXSelectedTextRange"})},
    {"secureFieldIsNeverRead",
     {kNotes, kDraft, kFocusE1, kHello, element({{"subrole", "AXSecureTextField"}})},
     kUpToSubrole},
    {"unreadableSubroleIsNeverRead",
     {kNotes, kDraft, kFocusE1, kHello, fault("e1", "AXSubrole", -25204)},
     kUpToSubrole},
    {"missingValueSkipsTheRange",
     {kNotes, kDraft, kFocusE1, element({{"selection", {0, 0}}})},
     upToSubroleThen({"copy e1 AXValue"})},
    {"noWindowSkipsTheTitle",
     {kNotes, request(R"({"op":"window","window":null})"),
      request(R"({"op":"focus","element":null})")},
     {"front", "set app AXManualAccessibility", "timeout app 0.1", "copy app AXFocusedWindow",
      "copy app AXFocusedUIElement"}},
};

INSTANTIATE_TEST_SUITE_P(Context, CallsTable, testing::ValuesIn(kCallsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
