// Stand-in for the Carbon declarations the macOS backend uses: the virtual
// key codes and modifier bits of the Carbon event manager (HIToolbox), the
// Text Input Source services and Unicode key translation (CoreServices).
// Written from Apple's reference pages; each comment names its page under
// https://developer.apple.com/documentation/. Declarations only.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <CoreFoundation/CoreFoundation.h>

extern "C" {

// Virtual key codes, at global scope as the platform declares them. Apple
// gives these names no reference page of their own; the values are the key
// codes of appkit/nsevent/keycode and coregraphics/cgkeycode (V position 9,
// Return 36, keypad Enter 76). A build against the real SDK checks the
// backend's use of them with static_assert.
enum {
  kVK_ANSI_V = 0x09,
  kVK_Return = 0x24,
  kVK_ANSI_KeypadEnter = 0x4C,
};

// Carbon's modifier bit for Command (bit 8 of EventModifiers), whose high
// byte is the modifierKeyState of coreservices/uckeytranslate(_:_:_:_:_:_:_:_:_:_:).
enum {
  cmdKey = 1 << 8,
};

typedef struct __TISInputSource* TISInputSourceRef;  // carbon/tisinputsourceref
// carbon/tiscopycurrentkeyboardlayoutinputsource()
TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource(void);
// carbon/tisgetinputsourceproperty(_:_:)
void* TISGetInputSourceProperty(TISInputSourceRef inputSource, CFStringRef propertyKey);
// carbon/ktispropertyunicodekeylayoutdata: a CFData holding a 'uchr' layout
extern const CFStringRef kTISPropertyUnicodeKeyLayoutData;

UInt8 LMGetKbdType(void);  // carbon/lmgetkbdtype()

// coreservices/uckeyboardlayout; the backend only passes it on.
struct UCKeyboardLayout;
typedef struct UCKeyboardLayout UCKeyboardLayout;

// The keyAction and keyTranslateOptions values of
// coreservices/uckeytranslate(_:_:_:_:_:_:_:_:_:_:).
enum {
  kUCKeyActionDown = 0,
  kUCKeyActionUp = 1,
  kUCKeyActionAutoKey = 2,
  kUCKeyActionDisplay = 3,
};
enum {
  kUCKeyTranslateNoDeadKeysBit = 0,
  kUCKeyTranslateNoDeadKeysMask = 1L << kUCKeyTranslateNoDeadKeysBit,
};

// coreservices/uckeytranslate(_:_:_:_:_:_:_:_:_:_:)
OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, UInt16 virtualKeyCode,
                        UInt16 keyAction, UInt32 modifierKeyState, UInt32 keyboardType,
                        OptionBits keyTranslateOptions, UInt32* deadKeyState,
                        UniCharCount maxStringLength, UniCharCount* actualStringLength,
                        UniChar unicodeString[]);

}  // extern "C"
