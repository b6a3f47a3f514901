#include "platform/macos/keyboard_layout.h"

#include <Carbon/Carbon.h>

#include <iterator>

#include "platform/macos/cf_release.h"

namespace platform::macos {

std::vector<KeyCharacters> commandLayout() {
  // The layout under an input method too: that is what maps keys to letters.
  const UniqueCF<TISInputSourceRef> source(TISCopyCurrentKeyboardLayoutInputSource());
  if (!source) return {};
  // Owned by the source (Get rule); absent for a layout with no Unicode table.
  const auto data = static_cast<CFDataRef>(
      TISGetInputSourceProperty(source.get(), kTISPropertyUnicodeKeyLayoutData));
  if (data == nullptr) return {};
  const auto* layout = reinterpret_cast<const UCKeyboardLayout*>(CFDataGetBytePtr(data));
  const UInt32 keyboardType = LMGetKbdType();
  // The modifier state in UCKeyTranslate's form: the high byte of Carbon's
  // modifier bits. Layouts that turn into QWERTY under Command show it here.
  const UInt32 commandHeld = (cmdKey >> 8) & 0xFF;
  // Virtual key codes run from 0 to 127.
  constexpr UInt16 kKeyCount = 128;
  std::vector<KeyCharacters> keys;
  keys.reserve(kKeyCount);
  for (UInt16 key = 0; key < kKeyCount; ++key) {
    UInt32 deadKeyState = 0;
    UniChar characters[4];
    UniCharCount length = 0;
    // A dead key types its accent at once rather than waiting for the next key.
    const OSStatus status = UCKeyTranslate(layout, key, kUCKeyActionDown, commandHeld, keyboardType,
                                           kUCKeyTranslateNoDeadKeysMask, &deadKeyState,
                                           std::size(characters), &length, characters);
    if (status != noErr) continue;
    static_assert(sizeof(UniChar) == sizeof(char16_t));
    keys.push_back({key, std::u16string(reinterpret_cast<const char16_t*>(characters), length)});
  }
  return keys;
}

}  // namespace platform::macos
