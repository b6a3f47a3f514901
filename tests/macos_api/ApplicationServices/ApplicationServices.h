// Stand-in for the ApplicationServices declarations the macOS backend uses:
// Quartz event services (CoreGraphics) and the accessibility API
// (HIServices). Written from Apple's reference pages; each comment names its
// page under https://developer.apple.com/documentation/. Declarations only.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <stdint.h>
#include <sys/types.h>

extern "C" {

// Quartz event services.

typedef struct __CGEvent* CGEventRef;               // coregraphics/cgevent
typedef struct __CGEventSource* CGEventSourceRef;   // coregraphics/cgeventsource
typedef struct __CGEventTapProxy* CGEventTapProxy;  // coregraphics/cgeventtapproxy
typedef uint16_t CGKeyCode;                         // coregraphics/cgkeycode
typedef uint64_t CGEventMask;                       // coregraphics/cgeventmask

// coregraphics/cgeventtype
enum CGEventType : uint32_t {
  kCGEventNull = 0,                             // .../null
  kCGEventKeyDown = 10,                         // .../keydown
  kCGEventKeyUp = 11,                           // .../keyup
  kCGEventFlagsChanged = 12,                    // .../flagschanged
  kCGEventOtherMouseDown = 25,                  // .../othermousedown
  kCGEventOtherMouseUp = 26,                    // .../othermouseup
  kCGEventTapDisabledByTimeout = 0xFFFFFFFE,    // .../tapdisabledbytimeout
  kCGEventTapDisabledByUserInput = 0xFFFFFFFF,  // .../tapdisabledbyuserinput
};

// coregraphics/cgeventflags: an option set, so a plain 64-bit word in C++.
typedef uint64_t CGEventFlags;
enum : CGEventFlags {
  kCGEventFlagMaskAlphaShift = 0x00010000,   // .../maskalphashift
  kCGEventFlagMaskShift = 0x00020000,        // .../maskshift
  kCGEventFlagMaskControl = 0x00040000,      // .../maskcontrol
  kCGEventFlagMaskAlternate = 0x00080000,    // .../maskalternate
  kCGEventFlagMaskCommand = 0x00100000,      // .../maskcommand
  kCGEventFlagMaskNumericPad = 0x00200000,   // .../masknumericpad
  kCGEventFlagMaskSecondaryFn = 0x00800000,  // .../masksecondaryfn
};

// coregraphics/cgeventfield
enum CGEventField : uint32_t {
  kCGMouseEventButtonNumber = 3,  // .../mouseeventbuttonnumber
  kCGKeyboardEventKeycode = 9,    // .../keyboardeventkeycode
};

// coregraphics/cgeventtaplocation
enum CGEventTapLocation : uint32_t {
  kCGHIDEventTap = 0,               // .../cghideventtap
  kCGSessionEventTap = 1,           // .../cgsessioneventtap
  kCGAnnotatedSessionEventTap = 2,  // .../cgannotatedsessioneventtap
};

// coregraphics/cgeventtapplacement
enum CGEventTapPlacement : uint32_t {
  kCGHeadInsertEventTap = 0,  // .../headinserteventtap
  kCGTailAppendEventTap = 1,  // .../tailappendeventtap
};

// coregraphics/cgeventtapoptions
enum CGEventTapOptions : uint32_t {
  kCGEventTapOptionDefault = 0,     // .../defaulttap
  kCGEventTapOptionListenOnly = 1,  // .../listenonly
};

// coregraphics/cgeventsourcestateid
enum CGEventSourceStateID : int32_t {
  kCGEventSourceStatePrivate = -1,              // .../privatestate
  kCGEventSourceStateCombinedSessionState = 0,  // .../combinedsessionstate
  kCGEventSourceStateHIDSystemState = 1,        // .../hidsystemstate
};

// coregraphics/cgeventtapcallback
typedef CGEventRef (*CGEventTapCallBack)(CGEventTapProxy proxy, CGEventType type, CGEventRef event,
                                         void* userInfo);

// coregraphics/cgevent/tapcreate(tap:place:options:eventsofinterest:callback:userinfo:)
CFMachPortRef CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place,
                               CGEventTapOptions options, CGEventMask eventsOfInterest,
                               CGEventTapCallBack callback, void* userInfo);
// coregraphics/cgevent/tapenable(tap:enable:)
void CGEventTapEnable(CFMachPortRef tap, bool enable);

CGEventFlags CGEventGetFlags(CGEventRef event);              // coregraphics/cgevent/flags
void CGEventSetFlags(CGEventRef event, CGEventFlags flags);  // coregraphics/cgevent/flags
// coregraphics/cgevent/getintegervaluefield(_:)
int64_t CGEventGetIntegerValueField(CGEventRef event, CGEventField field);

// coregraphics/cgeventsource/keystate(_:key:)
bool CGEventSourceKeyState(CGEventSourceStateID stateID, CGKeyCode key);
// coregraphics/cgeventsource/flagsstate(_:)
CGEventFlags CGEventSourceFlagsState(CGEventSourceStateID stateID);
// coregraphics/cgeventsource/init(stateid:)
CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID);

// coregraphics/cgevent/init(keyboardeventsource:virtualkey:keydown:)
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown);
// coregraphics/cgevent/post(tap:)
void CGEventPost(CGEventTapLocation tap, CGEventRef event);

// The accessibility API.

typedef const struct __AXUIElement* AXUIElementRef;  // applicationservices/axuielement
typedef const struct __AXValue* AXValueRef;          // applicationservices/axvalue

// applicationservices/axerror
enum AXError : int32_t {
  kAXErrorSuccess = 0,                    // .../success
  kAXErrorFailure = -25200,               // .../failure
  kAXErrorIllegalArgument = -25201,       // .../illegalargument
  kAXErrorAttributeUnsupported = -25205,  // .../attributeunsupported
  kAXErrorNoValue = -25212,               // .../novalue
};

// applicationservices/axvaluetype
enum AXValueType : UInt32 {
  kAXValueTypeIllegal = 0,  // .../illegal
  kAXValueTypeCGPoint = 1,  // .../cgpoint
  kAXValueTypeCGSize = 2,   // .../cgsize
  kAXValueTypeCGRect = 3,   // .../cgrect
  kAXValueTypeCFRange = 4,  // .../cfrange
  kAXValueTypeAXError = 5,  // .../axerror
};

CFTypeID AXUIElementGetTypeID(void);  // applicationservices/axuielementgettypeid()
AXUIElementRef AXUIElementCreateSystemWide(
    void);  // applicationservices/axuielementcreatesystemwide()
// applicationservices/axuielementcreateapplication(_:)
AXUIElementRef AXUIElementCreateApplication(pid_t pid);
// applicationservices/axuielementsetmessagingtimeout(_:_:)
AXError AXUIElementSetMessagingTimeout(AXUIElementRef element, float timeoutInSeconds);
// applicationservices/axuielementcopyattributevalue(_:_:_:)
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                      CFTypeRef* value);
// applicationservices/axuielementsetattributevalue(_:_:_:)
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                     CFTypeRef value);

CFTypeID AXValueGetTypeID(void);  // applicationservices/axvaluegettypeid()
// applicationservices/axvaluegetvalue(_:_:_:)
Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr);

}  // extern "C"
