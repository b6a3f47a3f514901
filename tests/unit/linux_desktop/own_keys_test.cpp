#include "platform/linux_desktop/own_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::linux_desktop::OwnKey;
using platform::linux_desktop::OwnKeys;
using platform::linux_desktop::PassOver;

constexpr int kShift = 50;
constexpr int kControl = 37;
constexpr int kV = 55;

OwnKey key(int code, bool press) {
  return {.code = code, .press = press, .report = {}};
}

// A paste while the user holds Shift: Shift let go of, Control and V typed,
// then undone.
std::vector<OwnKey> pasteDown() {
  OwnKey v = key(kV, true);
  v.report = platform::linux_desktop::InputEvent{.type = 10, .keyCode = 9, .flags = 262401};
  return {key(kShift, false), key(kControl, true), v};
}

// Its undoing: V and Control let go of, Shift pressed again.
std::vector<OwnKey> pasteUp() {
  return {key(kV, false), key(kControl, false), key(kShift, true)};
}

struct Read {
  int code;
  bool press;
  bool own;
};

struct OwnKeysCase {
  const char* name;
  PassOver passOver;
  std::vector<Read> reads;
};

// Each event read back, in order, is the helper's own or the user's.
TEST(OwnKeys, TellsTheKeystrokesOwnEventsFromTheUsers) {
  const std::vector<OwnKeysCase> cases = {
      {"all come back in order",
       PassOver::presses,
       {{kShift, false, true}, {kControl, true, true}, {kV, true, true}}},
      {"the user's key in between is the user's",
       PassOver::presses,
       {{kShift, false, true}, {kV, false, false}, {kControl, true, true}, {kV, true, true}}},
      {"a press the server dropped is given up",
       PassOver::presses,
       {{kShift, false, true}, {kV, true, true}, {kControl, true, false}}},
      {"an event taken once is the user's the second time",
       PassOver::presses,
       {{kShift, false, true}, {kShift, false, false}, {kControl, true, true}}},
      {"a release where a press was announced is the user's",
       PassOver::presses,
       {{kControl, false, false}, {kShift, false, true}}},
      {"the user's press like a later one is the user's while a release is to come",
       PassOver::presses,
       {{kControl, true, false}, {kShift, false, true}, {kControl, true, true}}},
      {"where releases may be dropped too, a later event passes over them",
       PassOver::any,
       {{kControl, true, true}, {kShift, false, false}, {kV, true, true}}},
      {"the user's press read before the release let go of it is not the press again",
       PassOver::any,
       {{kShift, true, false},
        {kShift, false, true},
        {kControl, true, true},
        {kV, true, true},
        {kV, false, true},
        {kControl, false, true},
        {kShift, true, true}}},
  };
  for (const OwnKeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    OwnKeys own(c.passOver);
    own.expect(pasteDown());
    own.expect(pasteUp());
    for (const Read& read : c.reads) {
      SCOPED_TRACE(std::to_string(read.code) + (read.press ? " down" : " up"));
      EXPECT_EQ(own.take(read.code, read.press).has_value(), read.own);
    }
  }
}

TEST(OwnKeys, TheKeystrokesKeyCarriesItsReport) {
  OwnKeys own(PassOver::presses);
  own.expect(pasteDown());
  ASSERT_TRUE(own.take(kShift, false));
  // The server dropped Control's press.
  const auto v = own.take(kV, true);
  ASSERT_TRUE(v && v->report);
  EXPECT_EQ(v->report->keyCode, 9);
  EXPECT_EQ(v->report->flags, 262401u);
  EXPECT_TRUE(own.empty());
}

TEST(OwnKeys, ForgetsOnlyTheBatchesTyped) {
  OwnKeys own(PassOver::any);
  const auto first = own.expect({key(kShift, false)});
  own.expect({key(kShift, true)});
  own.forgetUpTo(first);
  EXPECT_FALSE(own.take(kShift, false));
  EXPECT_TRUE(own.take(kShift, true));
  EXPECT_TRUE(own.empty());
}

}  // namespace
