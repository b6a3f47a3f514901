#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/json.h"
#include "platform/portable/json_numbers.h"

namespace {

using namespace std::string_literals;
using platform::Json;
using platform::JsonReader;
using platform::JsonToken;

// The tokens of a text, one word each, up to "end" or "invalid".
std::string tokensOf(std::string_view text) {
  JsonReader reader(text);
  std::string out;
  for (;;) {
    const JsonToken token = reader.next();
    if (!out.empty()) out += ' ';
    switch (token) {
      case JsonToken::objectStart:
        out += '{';
        break;
      case JsonToken::objectEnd:
        out += '}';
        break;
      case JsonToken::arrayStart:
        out += '[';
        break;
      case JsonToken::arrayEnd:
        out += ']';
        break;
      case JsonToken::name:
        out += "name:" + reader.text();
        break;
      case JsonToken::string:
        out += "str:" + reader.text();
        break;
      case JsonToken::number:
        out += "num:" + std::string(reader.number());
        break;
      case JsonToken::trueValue:
        out += "true";
        break;
      case JsonToken::falseValue:
        out += "false";
        break;
      case JsonToken::null:
        out += "null";
        break;
      case JsonToken::end:
        return out + "end";
      case JsonToken::invalid:
        return out + "invalid";
    }
  }
}

struct ReaderCase {
  const char* name;
  std::string text;
  std::string tokens;
};

class JsonReaderTable : public testing::TestWithParam<ReaderCase> {};

TEST_P(JsonReaderTable, Tokens) {
  EXPECT_EQ(tokensOf(GetParam().text), GetParam().tokens);
}

const ReaderCase kReaderCases[] = {
    // Structure.
    {"emptyText", "", "invalid"},
    {"onlySpace", " \t\r\n", "invalid"},
    {"object", R"({"a":1,"b":[true,false,null]})",
     "{ name:a num:1 name:b [ true false null ] } end"},
    {"whitespaceEverywhere", " { \"a\" :\n[ 1 ,\t2 ] } \r\n", "{ name:a [ num:1 num:2 ] } end"},
    {"emptyContainers", "[{},[]]", "[ { } [ ] ] end"},
    {"scalarText", "\"x\"", "str:x end"},
    {"trailingComma", "[1,]", "[ num:1 invalid"},
    {"trailingCommaInObject", R"({"a":1,})", "{ name:a num:1 invalid"},
    {"missingColon", R"({"a" 1})", "{ invalid"},
    {"nameNotString", "{1:2}", "{ invalid"},
    {"missingComma", "[1 2]", "[ num:1 invalid"},
    {"unclosed", "[1", "[ num:1 invalid"},
    {"closedTwice", "[]]", "[ ] invalid"},
    {"wrongCloser", "[}", "[ invalid"},
    {"twoDocuments", "{} {}", "{ } invalid"},
    {"literalCut", "[tru]", "[ invalid"},
    {"literalRunsOn", "[truex]", "[ true invalid"},
    {"literalCapitalised", "[True]", "[ invalid"},
    // A NUL byte is no JSON outside a string, and inside one must be escaped.
    {"nulAfterDocument", "[]\0junk"s, "[ ] invalid"},
    {"nulBetweenTokens", "[1,\0 2]"s, "[ num:1 invalid"},
    {"nulInString", "[\"a\0\"]"s, "[ invalid"},
    {"escapedNul", R"(["a\u0000"])", "[ str:a\0 ] end"s},
    // Strings.
    {"escapes", R"(["\"\\\/\b\f\n\r\t"])", "[ str:\"\\/\b\f\n\r\t ] end"},
    {"unicodeEscapes", R"(["\u00e9\u20AC"])", "[ str:\xc3\xa9\xe2\x82\xac ] end"},
    {"surrogatePair", R"(["\ud83d\ude00"])", "[ str:\xf0\x9f\x98\x80 ] end"},
    {"loneHighSurrogate", R"(["\ud800x"])", "[ str:\xef\xbf\xbdx ] end"},
    {"loneLowSurrogate", R"(["\udc00"])", "[ str:\xef\xbf\xbd ] end"},
    {"highThenOtherEscape", R"(["\ud800\u0041"])",
     "[ str:\xef\xbf\xbd"
     "A ] end"},
    {"highAtEnd", R"(["\ud800"])", "[ str:\xef\xbf\xbd ] end"},
    {"unknownEscape", R"(["\x"])", "[ invalid"},
    {"shortUnicodeEscape", R"(["\u12"])", "[ invalid"},
    {"rawTab", "[\"a\tb\"]", "[ invalid"},
    {"utf8Text", "[\"caf\xc3\xa9 \xf0\x9f\x98\x80\"]", "[ str:caf\xc3\xa9 \xf0\x9f\x98\x80 ] end"},
    {"invalidUtf8", "[\"\xff\"]", "[ invalid"},
    {"overlongUtf8", "[\"\xc0\xaf\"]", "[ invalid"},
    {"surrogateInUtf8", "[\"\xed\xa0\x80\"]", "[ invalid"},
    {"truncatedUtf8", "[\"\xe2\x82\"]", "[ invalid"},
    {"aboveUnicodeInUtf8", "[\"\xf4\x90\x80\x80\"]", "[ invalid"},
    {"unterminatedString", "[\"abc", "[ invalid"},
    {"byteOrderMarkSkipped", "\xef\xbb\xbf[1]", "[ num:1 ] end"},
    {"byteOrderMarkInside",
     "[\xef\xbb\xbf"
     "1]",
     "[ invalid"},
    // Numbers, as written, whatever their size.
    {"numbers", "[0,-0,12,-3.25,1e2,1E+2,2e-2]",
     "[ num:0 num:-0 num:12 num:-3.25 num:1e2 num:1E+2 num:2e-2 ] end"},
    {"beyondDoubles", "[1e400,-1e400,1e-400,123456789012345678901234567890]",
     "[ num:1e400 num:-1e400 num:1e-400 num:123456789012345678901234567890 ] end"},
    {"leadingZero", "[01]", "[ num:0 invalid"},
    {"plusSign", "[+1]", "[ invalid"},
    {"bareFraction", "[.5]", "[ invalid"},
    {"pointWithoutDigits", "[1.]", "[ invalid"},
    {"exponentWithoutDigits", "[1e]", "[ invalid"},
    {"minusAlone", "[-]", "[ invalid"},
    {"hexNumber", "[0x1]", "[ num:0 invalid"},
    {"infinityWord", "[Infinity]", "[ invalid"},
};

INSTANTIATE_TEST_SUITE_P(Texts, JsonReaderTable, testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReader, StaysInvalidAndReportsDepth) {
  JsonReader reader(R"({"a":[1,{"b":2}]} x)");
  std::vector<std::size_t> depths;
  JsonToken token;
  while ((token = reader.next()) != JsonToken::invalid && token != JsonToken::end) {
    depths.push_back(reader.depth());
  }
  // { "a" [ 1 { "b" 2 } ] }
  EXPECT_EQ(depths, (std::vector<std::size_t>{1, 1, 2, 2, 3, 3, 3, 2, 1, 0}));
  EXPECT_EQ(token, JsonToken::invalid);
  EXPECT_EQ(reader.next(), JsonToken::invalid);
}

// Nesting costs a bit per level and no stack: a million levels read like one.
TEST(JsonReader, MillionLevelsDeep) {
  constexpr std::size_t kDepth = 1'000'000;
  const std::string text = std::string(kDepth, '[') + std::string(kDepth, ']');
  JsonReader reader(text);
  std::size_t deepest = 0;
  JsonToken token;
  while ((token = reader.next()) == JsonToken::arrayStart || token == JsonToken::arrayEnd) {
    deepest = std::max(deepest, reader.depth());
  }
  EXPECT_EQ(token, JsonToken::end);
  EXPECT_EQ(deepest, kDepth);

  const std::string oneOpenTooFew = text.substr(1);
  JsonReader unbalanced(oneOpenTooFew);
  while ((token = unbalanced.next()) == JsonToken::arrayStart || token == JsonToken::arrayEnd) {
  }
  EXPECT_EQ(token, JsonToken::invalid);
}

TEST(JsonNumbers, TruncatedIntegerCutsExactlyAndSaturates) {
  using Limits = std::numeric_limits<std::int64_t>;
  struct Case {
    const char* number;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"42", 42},
      {"9.99", 9},
      {"-9.99", -9},
      {"-0.5", 0},
      {"1e2", 100},
      {"1.5E1", 15},
      {"100e-2", 1},
      {"0.000123e4", 1},
      {"1e18", 1'000'000'000'000'000'000},
      // Exact, where a double would round up to ...568.
      {"123456789012345678e-1", 12'345'678'901'234'567},
      {"9223372036854775807", Limits::max()},
      {"9223372036854775807.9", Limits::max()},
      {"9223372036854775808", Limits::max()},
      {"18446744073709551615", Limits::max()},
      {"1e19", Limits::max()},
      {"-9223372036854775808", Limits::min()},
      {"-9223372036854775808.5", Limits::min()},
      {"-9223372036854775809", Limits::min()},
      {"1e400", Limits::max()},
      {"-1e400", Limits::min()},
      {"1e-400", 0},
      {"-1e-400", 0},
      {"1e99999999999999999999999999", Limits::max()},
      {"-1e99999999999999999999999999", Limits::min()},
      {"1e-99999999999999999999999999", 0},
      {"0e99999999999999999999999999", 0},
      {"0.0000000000000000000000000000000000000000000000001e49", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::truncatedInteger(c.number), c.expected) << c.number;
}

TEST(JsonNumbers, NearestDoubleBeyondTheRangeIsInfinityOrZero) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(platform::nearestDouble("1.5"), 1.5);
  EXPECT_EQ(platform::nearestDouble("-2e3"), -2000.0);
  EXPECT_EQ(platform::nearestDouble("4.9e-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(platform::nearestDouble("1e400"), kInfinity);
  EXPECT_EQ(platform::nearestDouble("-1e400"), -kInfinity);
  EXPECT_EQ(platform::nearestDouble("1000e306"), kInfinity);
  EXPECT_EQ(platform::nearestDouble("0.0001e-320"), 0.0);
  EXPECT_FALSE(std::signbit(platform::nearestDouble("1e-400")));
  EXPECT_TRUE(std::signbit(platform::nearestDouble("-1e-400")));
}

// Both conversions, bit for bit: nearestDouble (std::from_chars where the
// standard library has it) and the strtod one that stands in for it where it
// has not, so that each platform's path is held to the same results.
TEST(JsonNumbers, BothConversionsGiveTheNearestDoubleBitForBit) {
  using Limits = std::numeric_limits<double>;
  struct Case {
    std::string number;
    double expected;
  };
  const Case cases[] = {
      {"1.5", 1.5},
      {"-2e3", -2000.0},
      {"0.1", 0.1},
      {"-0.0", -0.0},
      {"9007199254740993e0", 9007199254740992.0},  // the tie goes to the even neighbour
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"0." + std::string(399, '0') + "1e400", 1.0},
      {"4.9e-324", Limits::denorm_min()},
      {"2.4703282292062328e-324", Limits::denorm_min()},  // just above half the least
      {"2.4703282292062327e-324", 0.0},                   // just below it
      {"0.0001e-320", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-99999999999999999999999999", 0.0},
      {"0e99999999999999999999999999", 0.0},
      {"1.7976931348623157e308", Limits::max()},
      {"1.7976931348623158e308", Limits::max()},
      {"1.7976931348623159e308", Limits::infinity()},  // past the midpoint to 2^1024
      {"1000e306", Limits::infinity()},
      {"1e400", Limits::infinity()},
      {"-1e400", -Limits::infinity()},
      {"1e99999999999999999999999999", Limits::infinity()},
  };
  const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(platform::nearestDouble(c.number)), bits(c.expected)) << c.number;
    EXPECT_EQ(bits(platform::nearestDoubleInCLocale(c.number)), bits(c.expected)) << c.number;
  }
}

// strtod follows the process's numeric locale; the conversion must not.
TEST(JsonNumbers, ConversionIgnoresTheProcessLocale) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      comma = name;
      break;
    }
  }
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  const double inLocale = platform::nearestDoubleInCLocale("1.5");
  const double nearest = platform::nearestDouble("2.25e1");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(inLocale, 1.5) << comma;
  EXPECT_EQ(nearest, 22.5) << comma;
}

TEST(JsonDocument, KeepsOrderAndTakesTheLaterOfTwoMembers) {
  const auto document = platform::parseJsonDocument(R"({"b":1,"a":[2],"b":{"c":3},"d":"x"})");
  ASSERT_TRUE(document);
  EXPECT_EQ(document->dump(), R"({"b":{"c":3},"a":[2],"d":"x"})");
}

TEST(JsonDocument, NumbersOfEveryRange) {
  const auto document =
      platform::parseJsonDocument("[-9223372036854775808,18446744073709551615,1.5,1e400,-1e400]");
  ASSERT_TRUE(document);
  const Json& values = *document;
  EXPECT_TRUE(values[0].is_number_integer());
  EXPECT_EQ(values[0].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(values[1].is_number_unsigned());
  EXPECT_EQ(values[1].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(values[2].get<double>(), 1.5);
  EXPECT_EQ(values[3].get<double>(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(values[4].get<double>(), -std::numeric_limits<double>::infinity());
}

TEST(JsonDocument, TopLevelMustBeAnArrayOrAnObject) {
  for (const char* text : {"1", "\"a\"", "null", "", "[] x"}) {
    EXPECT_FALSE(platform::parseJsonDocument(text)) << text;
  }
  EXPECT_FALSE(platform::parseJsonDocument("[]\0"s));
}

// A deep value followed by another member: building the object must not copy
// the deep value, which would recurse once per level.
TEST(JsonDocument, DeepMemberBeforeAnother) {
  constexpr std::size_t kDepth = 100'000;
  const std::string text =
      R"({"a":)" + std::string(kDepth, '[') + std::string(kDepth, ']') + R"(,"b":1,"c":2})";
  const auto document = platform::parseJsonDocument(text);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->size(), 3u);
  EXPECT_EQ(document->at("c"), 2);
}

}  // namespace
