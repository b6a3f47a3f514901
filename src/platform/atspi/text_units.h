// Text offsets as AT-SPI toolkits count them, and UTF-16 code units.
//
// GTK 3 and 4 count Unicode code points; Qt 5 counts UTF-16 code units. The
// two agree on every text without a character beyond U+FFFF, so the unit a
// toolkit used shows in the character count it reports for a text that has
// one.
//
// Threads: any; pure functions over UTF-8 text as libatspi returns it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::atspi {

enum class TextUnit {
  codePoint,
  utf16,
};

struct TextLengths {
  std::int64_t codePoints = 0;
  std::int64_t utf16 = 0;
};

// A lead byte of four bytes starts a code point beyond U+FFFF: two UTF-16
// units.
inline constexpr bool startsAstral(unsigned char byte) {
  return byte >= 0xF0;
}
inline constexpr bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

inline TextLengths lengthsOf(std::string_view utf8) {
  TextLengths lengths;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (isContinuation(byte)) continue;
    ++lengths.codePoints;
    lengths.utf16 += startsAstral(byte) ? 2 : 1;
  }
  return lengths;
}

// The unit in which the toolkit counted characterCount for text. A count equal
// to the number of bytes means ASCII only, where the units agree; one that
// matches no length (the text changed between the two reads) is taken as code
// points, the unit AT-SPI defines.
inline TextUnit unitOf(std::int64_t characterCount, std::string_view utf8) {
  // As many characters as bytes: ASCII only, where every unit agrees, and
  // converting is copying.
  if (characterCount == static_cast<std::int64_t>(utf8.size())) return TextUnit::utf16;
  const TextLengths lengths = lengthsOf(utf8);
  return characterCount == lengths.utf16 && characterCount != lengths.codePoints
             ? TextUnit::utf16
             : TextUnit::codePoint;
}

// Whether characterCount is the length of utf8 in either unit. A terminal
// that counts more lays its offsets out on a grid of padded rows its text
// leaves out (Konsole), so they index nothing in the text it gives.
inline bool countMatches(std::int64_t characterCount, std::string_view utf8) {
  const TextLengths lengths = lengthsOf(utf8);
  return characterCount == lengths.codePoints || characterCount == lengths.utf16;
}

// The UTF-16 offset of offset, counted in unit, within text. An offset past the
// end keeps its distance from the end; a negative one is returned as it is.
inline std::int64_t toUtf16(std::string_view utf8, std::int64_t offset, TextUnit unit) {
  if (unit == TextUnit::utf16 || offset <= 0) return offset;
  std::int64_t points = 0;
  std::int64_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (isContinuation(byte)) continue;
    if (points == offset) return units;
    ++points;
    units += startsAstral(byte) ? 2 : 1;
  }
  return units + (offset - points);
}

}  // namespace platform::atspi
