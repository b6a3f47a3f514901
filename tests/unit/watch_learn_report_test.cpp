#include "watch/learn_report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/json.h"

namespace {

struct ReportCase {
  const char* name;
  std::u16string before;
  std::u16string after;
  std::string beforeUtf8;
  std::string afterUtf8;
};

void PrintTo(const ReportCase& c, std::ostream* out) {
  *out << c.name;
}

class LearnReport : public testing::TestWithParam<ReportCase> {};

TEST_P(LearnReport, IsOneCompactObjectOfTwoTexts) {
  const ReportCase& c = GetParam();
  const std::string line = learnReport(c.before, c.after);
  ASSERT_EQ(line.rfind("learn ", 0), 0u) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  const std::string payload = line.substr(6);
  const std::optional<platform::Json> object = platform::parseJsonDocument(payload);
  ASSERT_TRUE(object && object->is_object()) << line;
  EXPECT_EQ(object->size(), 2u) << line;
  EXPECT_EQ(object->value("before", ""), c.beforeUtf8);
  EXPECT_EQ(object->value("after", ""), c.afterUtf8);
  // Compact: written again without white space, the text is the same.
  EXPECT_EQ(payload, object->dump());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LearnReport,
    testing::Values(ReportCase{"plain", u"their going", u"they're going", "their going",
                               "they're going"},
                    ReportCase{"accentsAsUtf8", u"cafe", u"caf\u00E9", "cafe", "caf\xC3\xA9"},
                    ReportCase{"lineFeedEscaped", u"a\nb", u"a b", "a\nb", "a b"},
                    ReportCase{"quotesAndBackslash", u"say \"hi\"", u"a\\b", "say \"hi\"", "a\\b"},
                    ReportCase{"astral", u"ok", u"ok \U0001F600", "ok", "ok \xF0\x9F\x98\x80"},
                    ReportCase{"loneSurrogateReplaced", u"x", u"x\xD800", "x", "x\xEF\xBF\xBD"},
                    ReportCase{"sameBeforeAndAfter", u"same", u"same", "same", "same"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
