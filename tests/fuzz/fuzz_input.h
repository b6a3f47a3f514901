// Reading a fuzzer's bytes as the arguments of the function under test.
//
// Threads: one fuzzer run owns a FuzzInput. Every text is UTF-16; lengths and
// positions are in UTF-16 code units.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ == size_; }

  std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

  // Eight bytes, or zeros once the input runs out.
  std::int64_t integer() {
    std::uint64_t bits = 0;
    for (int index = 0; index < 8; ++index) bits = bits << 8 | byte();
    std::int64_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // Text up to the byte 0xFE or the end of the input. Each byte picks a code
  // unit from a set that makes clusters and normalisation interesting; the
  // byte 0xFF is followed by two bytes of an arbitrary code unit.
  std::u16string text() {
    std::u16string out;
    while (position_ < size_) {
      const std::uint8_t next = byte();
      if (next == 0xFE) break;
      if (next == 0xFF) {
        const auto high = byte();
        out.push_back(static_cast<char16_t>(high << 8 | byte()));
      } else {
        out.push_back(kUnits[next % kUnits.size()]);
      }
    }
    return out;
  }

 private:
  static constexpr std::array<char16_t, 60> kUnits = {
      u'a',   u'b',   u'e',   u'A',   u'd',   u' ',   u'\n',  u'\r',  u'\t',  u'"',
      u'\\',  u'\0',  0x001F, 0x0085, 0x00A0, 0x2028, 0x3000, 0x0301, 0x0308, 0x0307,
      0x0323, 0x030A, 0x0344, 0x00E9, 0x00C5, 0x212B, 0x1E0B, 0x1100, 0x1161, 0x11A8,
      0xAC00, 0x200D, 0xFE0F, 0xD83D, 0xDE00, 0xDC4D, 0xD83C, 0xDDFA, 0xDDF8, 0xDFFB,
      0xD834, 0xDD5E, 0x0915, 0x094D, 0x0937, 0x093F, 0x0600, 0x0E33, 0xFB2C, 0xFFFD,
      0xFFFF, 0x0627, 0x0644, 0x05D0, 0x05B7, 0x1F00, 0x0345, 0x0F73, 0x0F71, 0x0F72,
  };

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};
