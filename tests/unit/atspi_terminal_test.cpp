#include "platform/atspi/terminal.h"

#include <gtest/gtest.h>

namespace {

struct ClassCase {
  const char* name;
  const char* windowClass;
  bool terminal;
};

class TerminalClass : public testing::TestWithParam<ClassCase> {};

TEST_P(TerminalClass, IsKnownWithoutCase) {
  EXPECT_EQ(platform::atspi::isTerminalClass(GetParam().windowClass), GetParam().terminal);
}

INSTANTIATE_TEST_SUITE_P(Classes, TerminalClass,
                         testing::Values(ClassCase{"XTermClass", "XTerm", true},
                                         ClassCase{"XTermInstance", "xterm", true},
                                         ClassCase{"GnomeTerminal", "Gnome-terminal", true},
                                         ClassCase{"Konsole", "konsole", true},
                                         ClassCase{"GnomeConsole", "kgx", true},
                                         ClassCase{"Gedit", "Gedit", false},
                                         ClassCase{"PrefixIsNotEnough", "xterminal", false},
                                         ClassCase{"Empty", "", false}),
                         [](const testing::TestParamInfo<ClassCase>& info) {
                           return info.param.name;
                         });

}  // namespace
