#include "platform/json.h"

#include <locale.h>
#include <stdlib.h>
#if __has_include(<xlocale.h>)
// Apple declares the locale-taking functions here.
#include <xlocale.h>
#endif

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/portable/json_numbers.h"

namespace platform {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isContinuation(unsigned byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of a character that starts at
// index, or 0 when there is none there.
std::size_t utf8SequenceLength(std::string_view text, std::size_t index) {
  const auto byte = [&](std::size_t offset) -> unsigned {
    return index + offset < text.size() ? static_cast<unsigned char>(text[index + offset]) : 0;
  };
  const unsigned lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return isContinuation(byte(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // No overlong forms, no surrogates.
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return byte(1) >= low && byte(1) <= high && isContinuation(byte(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // No overlong forms, nothing above U+10FFFF.
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return byte(1) >= low && byte(1) <= high && isContinuation(byte(2)) && isContinuation(byte(3))
               ? 4
               : 0;
  }
  return 0;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Four hexadecimal digits at index, or none.
std::optional<char32_t> hexUnit(std::string_view text, std::size_t index) {
  if (text.size() < 4 || index > text.size() - 4) return std::nullopt;
  char32_t unit = 0;
  for (std::size_t offset = 0; offset < 4; ++offset) {
    const char c = text[index + offset];
    unsigned digit;
    if (isDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    unit = unit << 4 | digit;
  }
  return unit;
}

// A number token taken apart: value = digits x 10^shift, where digits are the
// integer digits followed by the fraction digits.
struct Decimal {
  bool negative = false;
  std::string_view integer;
  std::string_view fraction;
  std::int64_t shift = 0;

  std::size_t size() const { return integer.size() + fraction.size(); }
  char digit(std::size_t index) const {
    return index < integer.size() ? integer[index] : fraction[index - integer.size()];
  }
};

Decimal decimalOf(std::string_view number) {
  Decimal decimal;
  if (number.starts_with('-')) {
    decimal.negative = true;
    number.remove_prefix(1);
  }
  const std::size_t integerEnd = std::min(number.find_first_of(".eE"), number.size());
  decimal.integer = number.substr(0, integerEnd);
  number.remove_prefix(integerEnd);
  if (number.starts_with('.')) {
    const std::size_t fractionEnd = std::min(number.find_first_of("eE", 1), number.size());
    decimal.fraction = number.substr(1, fractionEnd - 1);
    number.remove_prefix(fractionEnd);
  }
  // Exponents far beyond any double are cut to a size that cannot overflow
  // the sums below and still saturates every result.
  constexpr std::int64_t kExponentBound = std::int64_t{1} << 60;
  std::int64_t exponent = 0;
  if (!number.empty()) {
    number.remove_prefix(1);
    bool negativeExponent = false;
    if (number.starts_with('-') || number.starts_with('+')) {
      negativeExponent = number.front() == '-';
      number.remove_prefix(1);
    }
    for (const char c : number) {
      exponent = exponent >= kExponentBound / 10 ? kExponentBound : exponent * 10 + (c - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  decimal.shift = exponent - static_cast<std::int64_t>(decimal.fraction.size());
  return decimal;
}

// The integer number, the unsigned number, or the double that a number
// token stands for, as a JSON value.
Json numberValue(std::string_view number) {
  const char* const first = number.data();
  const char* const last = first + number.size();
  if (number.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t integer = 0;
    if (std::from_chars(first, last, integer).ec == std::errc()) return integer;
    std::uint64_t natural = 0;
    if (std::from_chars(first, last, natural).ec == std::errc()) return natural;
  }
  return nearestDouble(number);
}

// Of members named twice, the later value counts, in the place of the first.
// The object is built at its final size, so that no member is ever copied:
// copying a value copies everything nested in it, recursively.
Json objectOf(std::vector<std::pair<std::string, Json>>& members) {
  std::vector<bool> dropped(members.size(), false);
  std::size_t kept = members.size();
  if (members.size() > 1) {
    std::vector<std::size_t> byName(members.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) {
      return members[a].first < members[b].first;
    });
    for (std::size_t first = 0; first < byName.size();) {
      std::size_t last = first;
      while (last + 1 < byName.size() &&
             members[byName[last + 1]].first == members[byName[first]].first) {
        ++last;
      }
      if (last > first) {
        members[byName[first]].second = std::move(members[byName[last]].second);
        for (std::size_t later = first + 1; later <= last; ++later) dropped[byName[later]] = true;
        kept -= last - first;
      }
      first = last + 1;
    }
  }
  Json object = Json::object();
  auto& map = object.get_ref<Json::object_t&>();
  map.reserve(kept);
  for (std::size_t index = 0; index < members.size(); ++index) {
    if (!dropped[index]) {
      map.emplace_back(std::move(members[index].first), std::move(members[index].second));
    }
  }
  return object;
}

}  // namespace

JsonReader::JsonReader(std::string_view text) : input_(text) {
  if (input_.starts_with("\xEF\xBB\xBF")) position_ = 3;
}

JsonToken JsonReader::next() {
  switch (expect_) {
    case Expect::value:
      return value(false);
    case Expect::valueOrArrayEnd:
      return value(true);
    case Expect::nameOrObjectEnd:
      return memberName(true);
    case Expect::separator: {
      skipWhitespace();
      if (position_ == input_.size()) return fail();
      const char c = input_[position_++];
      const bool object = open_.back();
      if (c == ',') return object ? memberName(false) : value(false);
      if (c == (object ? '}' : ']')) return close(object);
      return fail();
    }
    case Expect::end:
      skipWhitespace();
      return position_ == input_.size() ? JsonToken::end : fail();
    case Expect::invalid:
      break;
  }
  return JsonToken::invalid;
}

JsonToken JsonReader::fail() {
  expect_ = Expect::invalid;
  return JsonToken::invalid;
}

JsonToken JsonReader::value(bool arrayEndAllowed) {
  skipWhitespace();
  if (position_ == input_.size()) return fail();
  const char c = input_[position_];
  switch (c) {
    case '{':
      ++position_;
      open_.push_back(true);
      expect_ = Expect::nameOrObjectEnd;
      return JsonToken::objectStart;
    case '[':
      ++position_;
      open_.push_back(false);
      expect_ = Expect::valueOrArrayEnd;
      return JsonToken::arrayStart;
    case ']':
      if (!arrayEndAllowed) return fail();
      ++position_;
      return close(false);
    case '"':
      ++position_;
      return readString() ? afterValue(JsonToken::string) : fail();
    case 't':
      return readLiteral("true") ? afterValue(JsonToken::trueValue) : fail();
    case 'f':
      return readLiteral("false") ? afterValue(JsonToken::falseValue) : fail();
    case 'n':
      return readLiteral("null") ? afterValue(JsonToken::null) : fail();
    default:
      if (c == '-' || isDigit(c)) return readNumber() ? afterValue(JsonToken::number) : fail();
      return fail();
  }
}

JsonToken JsonReader::memberName(bool objectEndAllowed) {
  skipWhitespace();
  if (position_ == input_.size()) return fail();
  if (input_[position_] == '}' && objectEndAllowed) {
    ++position_;
    return close(true);
  }
  if (input_[position_] != '"') return fail();
  ++position_;
  if (!readString()) return fail();
  skipWhitespace();
  if (position_ == input_.size() || input_[position_] != ':') return fail();
  ++position_;
  expect_ = Expect::value;
  return JsonToken::name;
}

JsonToken JsonReader::close(bool object) {
  open_.pop_back();
  return afterValue(object ? JsonToken::objectEnd : JsonToken::arrayEnd);
}

JsonToken JsonReader::afterValue(JsonToken token) {
  expect_ = open_.empty() ? Expect::end : Expect::separator;
  return token;
}

bool JsonReader::readString() {
  text_.clear();
  for (;;) {
    // Plain ASCII goes over in runs.
    std::size_t run = position_;
    while (run < input_.size()) {
      const auto byte = static_cast<unsigned char>(input_[run]);
      if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) break;
      ++run;
    }
    text_.append(input_, position_, run - position_);
    position_ = run;
    if (position_ == input_.size()) return false;
    const auto byte = static_cast<unsigned char>(input_[position_]);
    if (byte == '"') {
      ++position_;
      return true;
    }
    if (byte == '\\') {
      ++position_;
      if (!readEscape()) return false;
      continue;
    }
    // Control characters, NUL among them, must be escaped.
    if (byte < 0x20) return false;
    const std::size_t length = utf8SequenceLength(input_, position_);
    if (length == 0) return false;
    text_.append(input_, position_, length);
    position_ += length;
  }
}

bool JsonReader::readEscape() {
  if (position_ == input_.size()) return false;
  const char c = input_[position_++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      text_.push_back(c);
      return true;
    case 'b':
      text_.push_back('\b');
      return true;
    case 'f':
      text_.push_back('\f');
      return true;
    case 'n':
      text_.push_back('\n');
      return true;
    case 'r':
      text_.push_back('\r');
      return true;
    case 't':
      text_.push_back('\t');
      return true;
    case 'u':
      break;
    default:
      return false;
  }
  const std::optional<char32_t> unit = hexUnit(input_, position_);
  if (!unit) return false;
  position_ += 4;
  constexpr char32_t kReplacement = 0xFFFD;
  if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
    appendUtf8(text_, kReplacement);
  } else if (*unit >= 0xD800 && *unit <= 0xDBFF) {
    // A high surrogate counts only with a low one escaped right after it;
    // anything else after it is read on its own.
    const bool escapeFollows = input_.substr(position_, 2) == "\\u";
    const std::optional<char32_t> low =
        escapeFollows ? hexUnit(input_, position_ + 2) : std::nullopt;
    if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
      position_ += 6;
      appendUtf8(text_, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
    } else {
      appendUtf8(text_, kReplacement);
    }
  } else {
    appendUtf8(text_, *unit);
  }
  return true;
}

bool JsonReader::readNumber() {
  const std::size_t start = position_;
  const auto digitAt = [&](std::size_t index) {
    return index < input_.size() && isDigit(input_[index]);
  };
  const auto skipDigits = [&] {
    while (digitAt(position_)) ++position_;
  };
  if (input_[position_] == '-') ++position_;
  if (!digitAt(position_)) return false;
  if (input_[position_] == '0') {
    ++position_;
  } else {
    skipDigits();
  }
  if (position_ < input_.size() && input_[position_] == '.') {
    ++position_;
    if (!digitAt(position_)) return false;
    skipDigits();
  }
  if (position_ < input_.size() && (input_[position_] == 'e' || input_[position_] == 'E')) {
    ++position_;
    if (position_ < input_.size() && (input_[position_] == '+' || input_[position_] == '-')) {
      ++position_;
    }
    if (!digitAt(position_)) return false;
    skipDigits();
  }
  number_ = input_.substr(start, position_ - start);
  return true;
}

bool JsonReader::readLiteral(std::string_view word) {
  if (input_.substr(position_, word.size()) != word) return false;
  position_ += word.size();
  return true;
}

void JsonReader::skipWhitespace() {
  while (position_ < input_.size()) {
    const char c = input_[position_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++position_;
  }
}

std::int64_t truncatedInteger(std::string_view number) {
  using Limits = std::numeric_limits<std::int64_t>;
  const Decimal decimal = decimalOf(number);
  std::size_t first = 0;  // the first significant digit
  while (first < decimal.size() && decimal.digit(first) == '0') ++first;
  const auto significant = static_cast<std::int64_t>(decimal.size() - first);
  // How many digits the integer part has: the significant digits, less those
  // of the fraction, or followed by zeros.
  const std::int64_t integerDigits = significant + decimal.shift;
  if (significant == 0 || integerDigits <= 0) return 0;
  const auto saturated = [&] { return decimal.negative ? Limits::min() : Limits::max(); };
  if (integerDigits > 19) return saturated();
  std::uint64_t magnitude = 0;
  for (std::int64_t index = 0; index < integerDigits; ++index) {
    const char digit =
        index < significant ? decimal.digit(first + static_cast<std::size_t>(index)) : '0';
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  constexpr auto kMaxMagnitude = static_cast<std::uint64_t>(Limits::max());
  if (decimal.negative) {
    if (magnitude > kMaxMagnitude + 1) return saturated();
    return magnitude == kMaxMagnitude + 1 ? Limits::min() : -static_cast<std::int64_t>(magnitude);
  }
  return magnitude > kMaxMagnitude ? saturated() : static_cast<std::int64_t>(magnitude);
}

double nearestDouble(std::string_view number) {
#if __cpp_lib_to_chars >= 201611L
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc::result_out_of_range) return value;
  // Beyond the range: the place of the first significant digit tells
  // overflow from underflow.
  const Decimal decimal = decimalOf(number);
  std::size_t first = 0;
  while (first < decimal.size() && decimal.digit(first) == '0') ++first;
  const std::int64_t magnitude = static_cast<std::int64_t>(decimal.size() - first) + decimal.shift;
  const double limit = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return decimal.negative ? -limit : limit;
#else
  return nearestDoubleInCLocale(number);
#endif
}

double nearestDoubleInCLocale(std::string_view number) {
  struct LocaleRelease {
    void operator()(locale_t locale) const { freelocale(locale); }
  };
  // One per thread, so that no thread frees what another still uses; the
  // process's own locale may differ, and strtod would follow it.
  thread_local const std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleRelease> cLocale(
      newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0)));
  if (!cLocale) throw std::bad_alloc();
  // Correctly rounded; beyond the range it gives infinity of the sign (HUGE_VAL
  // is infinity in IEEE arithmetic), below it zero of the sign or the nearest
  // subnormal, which is what nearestDouble promises whatever errno says.
  const std::string text(number);
  return strtod_l(text.c_str(), nullptr, cLocale.get());
}

std::optional<Json> parseJsonDocument(std::string_view utf8) {
  struct Open {
    Json container;
    std::vector<std::pair<std::string, Json>> members;  // of an object, until it ends
  };
  JsonReader reader(utf8);
  std::vector<Open> open;
  std::optional<Json> document;
  for (JsonToken token = reader.next();; token = reader.next()) {
    Json value;
    switch (token) {
      case JsonToken::invalid:
        return std::nullopt;
      case JsonToken::end:
        return document;
      case JsonToken::objectStart:
        open.push_back({Json::object(), {}});
        continue;
      case JsonToken::arrayStart:
        open.push_back({Json::array(), {}});
        continue;
      case JsonToken::name:
        open.back().members.emplace_back(std::move(reader.text()), nullptr);
        continue;
      case JsonToken::objectEnd:
        value = objectOf(open.back().members);
        open.pop_back();
        break;
      case JsonToken::arrayEnd:
        value = std::move(open.back().container);
        open.pop_back();
        break;
      case JsonToken::string:
        value = std::move(reader.text());
        break;
      case JsonToken::number:
        value = numberValue(reader.number());
        break;
      case JsonToken::trueValue:
        value = true;
        break;
      case JsonToken::falseValue:
        value = false;
        break;
      case JsonToken::null:
        break;
    }
    if (open.empty()) {
      // The top level is an array or an object.
      if (!value.is_array() && !value.is_object()) return std::nullopt;
      document = std::move(value);
    } else if (open.back().container.is_object()) {
      open.back().members.back().second = std::move(value);
    } else {
      open.back().container.push_back(std::move(value));
    }
  }
}

std::optional<std::string> writeJson(const Json& value) {
  try {
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace platform
