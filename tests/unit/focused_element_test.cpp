// The focused-element readers against the test desktop's world, scripted in
// process with the same requests that black-box tests send over its channel.
#include "ax/focused_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_requests.h"
#include "platform/testdesktop/requests.h"

namespace {

using platform::Json;

Json desktop(const Json& request) {
  return platform::testdesktop::replyTo(request.dump(), platform::testdesktop::Stage::running);
}

const Json kFront = {{"op", "front"}, {"app", {{"pid", 10}, {"name", "Notes"}}}};
const Json kFocusE1 = {{"op", "focus"}, {"element", "e1"}};

// What the readers made of the focused element, as one comparable text.
std::string readFocus() {
  const platform::AxRef focused = focusedElement();
  if (!focused) return "no element";
  const std::optional<std::u16string> text = fieldText(focused.get());
  const std::optional<std::int64_t> offset = caret(focused.get());
  std::string out = "text ";
  out += text ? "[" + std::string(text->begin(), text->end()) + "]" : "none";
  out += ", caret ";
  out += offset ? std::to_string(*offset) : "none";
  return out;
}

struct ReaderCase {
  const char* name;
  std::vector<Json> world;
  std::string expected;
};

void PrintTo(const ReaderCase& c, std::ostream* out) {
  *out << c.name;
}

class ReaderTable : public testing::TestWithParam<ReaderCase> {
 protected:
  void TearDown() override {
    for (const Json& request : GetParam().world) {
      if (request["op"] == "error") {
        Json cleared = request;
        cleared["code"] = 0;
        desktop(cleared);
      }
    }
    desktop({{"op", "front"}, {"app", nullptr}});
    desktop({{"op", "focus"}, {"element", nullptr}});
  }
};

TEST_P(ReaderTable, ReadsTheFocusedField) {
  for (const Json& request : GetParam().world) {
    ASSERT_EQ(desktop(request)["ok"], true) << request.dump();
  }
  EXPECT_EQ(readFocus(), GetParam().expected);
  EXPECT_EQ(desktop({{"op", "live"}})["objects"], 0) << "leaked references";
}

const ReaderCase kReaderCases[] = {
    {"noApplication", {{{"op", "front"}, {"app", nullptr}}}, "no element"},
    {"noFocus", {kFront, {{"op", "focus"}, {"element", nullptr}}}, "no element"},
    {"focusUnreadable",
     {kFront, kFocusE1, fault("app", "AXFocusedUIElement", -25204)},
     "no element"},
    {"insertionPoint",
     {kFront, kFocusE1, element({{"value", "Hello world"}, {"selection", {5, 0}}})},
     "text [Hello world], caret 5"},
    {"selectionEnd",
     {kFront, kFocusE1, element({{"value", "Hello world"}, {"selection", {5, 3}}})},
     "text [Hello world], caret 8"},
    {"emptyText",
     {kFront, kFocusE1, element({{"value", ""}, {"selection", {0, 0}}})},
     "text [], caret 0"},
    {"numericValue",
     {kFront, kFocusE1, element({{"value", 1}, {"selection", {0, 0}}})},
     "text none, caret 0"},
    {"noValue",
     {kFront, kFocusE1, element({{"value", nullptr}, {"selection", {2, 0}}})},
     "text none, caret 2"},
    {"valueUnreadable",
     {kFront, kFocusE1, element({{"value", "abc"}, {"selection", {1, 1}}}),
      fault("e1", "AXValue", -25204)},
     "text none, caret 2"},
    {"rangeNotARange",
     {kFront, kFocusE1, element({{"value", "abc"}, {"selection", "bad"}})},
     "text [abc], caret none"},
    {"noRange",
     {kFront, kFocusE1, element({{"value", "abc"}, {"selection", nullptr}})},
     "text [abc], caret none"},
    {"rangeUnreadable",
     {kFront, kFocusE1, element({{"value", "abc"}, {"selection", {0, 0}}}),
      fault("e1", "AXSelectedTextRange", -25212)},
     "text [abc], caret none"},
    {"rangeEndBeyondInt64",
     {kFront, kFocusE1, element({{"value", "abc"}, {"selection", {INT64_MAX, 1}}})},
     "text [abc], caret none"},
};

INSTANTIATE_TEST_SUITE_P(FocusedElement, ReaderTable, testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Attribute, YieldsTheValueOnlyOnSuccess) {
  desktop(kFront);
  desktop(kFocusE1);
  desktop(element({{"subrole", "AXSearchField"}}));
  {
    const platform::AxRef focused = focusedElement();
    ASSERT_TRUE(focused);
    const platform::AxRef subrole = attribute(focused.get(), "AXSubrole");
    ASSERT_TRUE(subrole);
    EXPECT_EQ(platform::axText(subrole.get()), u"AXSearchField");
    EXPECT_FALSE(attribute(focused.get(), "AXNoSuchAttribute"));
    desktop(fault("e1", "AXSubrole", -25204));
    EXPECT_FALSE(attribute(focused.get(), "AXSubrole"));
  }
  desktop(fault("e1", "AXSubrole", 0));
  desktop({{"op", "front"}, {"app", nullptr}});
  EXPECT_EQ(desktop({{"op", "live"}})["objects"], 0);
}

}  // namespace
