// Stand-in for the Core Foundation declarations the macOS backend uses,
// written from Apple's reference pages; each comment names its page under
// https://developer.apple.com/documentation/. Declarations only: it
// type-checks the backend on machines without the macOS SDK.
#pragma once

#include <stdint.h>

// Scalar types of the Mac platform (kernel/MacTypes).
typedef unsigned char Boolean;       // kernel/boolean
typedef uint8_t UInt8;               // kernel/uint8
typedef uint16_t UInt16;             // kernel/uint16
typedef uint32_t UInt32;             // kernel/uint32
typedef int32_t SInt32;              // kernel/sint32
typedef SInt32 OSStatus;             // kernel/osstatus
typedef UInt32 OptionBits;           // kernel/optionbits
typedef UInt16 UniChar;              // kernel/unichar
typedef unsigned long UniCharCount;  // kernel/unicharcount
enum { noErr = 0 };                  // kernel/noerr

extern "C" {

typedef const void* CFTypeRef;   // corefoundation/cftyperef
typedef unsigned long CFTypeID;  // corefoundation/cftypeid
typedef long CFIndex;            // corefoundation/cfindex

// corefoundation/cfrange
struct CFRange {
  CFIndex location;
  CFIndex length;
};
CFRange CFRangeMake(CFIndex loc, CFIndex len);  // corefoundation/cfrangemake(_:_:)

typedef const struct __CFAllocator* CFAllocatorRef;  // corefoundation/cfallocator
extern const CFAllocatorRef kCFAllocatorDefault;     // corefoundation/kcfallocatordefault

void CFRelease(CFTypeRef cf);                   // corefoundation/cfrelease(_:)
CFTypeID CFGetTypeID(CFTypeRef cf);             // corefoundation/cfgettypeid(_:)
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);  // corefoundation/cfequal(_:_:)

typedef const struct __CFString* CFStringRef;  // corefoundation/cfstring
typedef UInt32 CFStringEncoding;               // corefoundation/cfstringencoding
// corefoundation/cfstringbuiltinencodings
enum CFStringBuiltInEncodings : CFStringEncoding {
  kCFStringEncodingUTF8 = 0x08000100,  // .../utf8
};
CFTypeID CFStringGetTypeID(void);  // corefoundation/cfstringgettypeid()
// corefoundation/cfstringcreatewithcstring(_:_:_:)
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef theString);  // corefoundation/cfstringgetlength(_:)
// corefoundation/cfstringgetcharacters(_:_:_:)
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);

CFTypeID CFNumberGetTypeID(void);  // corefoundation/cfnumbergettypeid()

typedef const struct __CFBoolean* CFBooleanRef;  // corefoundation/cfboolean
extern const CFBooleanRef kCFBooleanTrue;        // corefoundation/kcfbooleantrue
extern const CFBooleanRef kCFBooleanFalse;       // corefoundation/kcfbooleanfalse
CFTypeID CFBooleanGetTypeID(void);               // corefoundation/cfbooleangettypeid()

typedef const struct __CFData* CFDataRef;          // corefoundation/cfdata
const UInt8* CFDataGetBytePtr(CFDataRef theData);  // corefoundation/cfdatagetbyteptr(_:)

typedef struct __CFMachPort* CFMachPortRef;            // corefoundation/cfmachport
typedef struct __CFRunLoop* CFRunLoopRef;              // corefoundation/cfrunloop
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;  // corefoundation/cfrunloopsource
typedef CFStringRef CFRunLoopMode;                     // corefoundation/cfrunloopmode
extern const CFRunLoopMode kCFRunLoopCommonModes;      // corefoundation/cfrunloopmode/commonmodes
// corefoundation/cfmachportcreaterunloopsource(_:_:_:)
CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef allocator, CFMachPortRef port,
                                                 CFIndex order);
CFRunLoopRef CFRunLoopGetCurrent(void);  // corefoundation/cfrunloopgetcurrent()
// corefoundation/cfrunloopaddsource(_:_:_:)
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopRun(void);  // corefoundation/cfrunlooprun()

}  // extern "C"
