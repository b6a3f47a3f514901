// Stand-in for the Foundation declarations the macOS backend's Objective-C++
// uses. Written from Apple's reference pages; each comment names its page
// under https://developer.apple.com/documentation/. Declarations only.
#pragma once

#include <limits.h>

typedef long NSInteger;            // objectivec/nsinteger
typedef unsigned long NSUInteger;  // objectivec/nsuinteger
typedef bool BOOL;                 // objectivec/bool (a C bool on Apple silicon)
#define YES true                   // objectivec/yes
#define NO false                   // objectivec/no
#define nil nullptr                // objectivec/nil

// foundation/nsnotfound
static const NSInteger NSNotFound = LONG_MAX;

// foundation/nsrange
typedef struct _NSRange {
  NSUInteger location;
  NSUInteger length;
} NSRange;

// foundation/nsstringencoding
typedef NSUInteger NSStringEncoding;
// foundation/nsutf8stringencoding
static const NSStringEncoding NSUTF8StringEncoding = 4;

// objectivec/nsobjectprotocol
@protocol NSObject
@end

// objectivec/nsobject
__attribute__((objc_root_class))
@interface NSObject<NSObject>
+ (instancetype)alloc;  // objectivec/nsobject/alloc()
- (instancetype)init;   // objectivec/nsobject/init()
@end

// foundation/nsfastenumerationstate
typedef struct {
  unsigned long state;
  __unsafe_unretained id* itemsPtr;
  unsigned long* mutationsPtr;
  unsigned long extra[5];
} NSFastEnumerationState;

// foundation/nsfastenumeration: what for-in loops over.
@protocol NSFastEnumeration
// foundation/nsfastenumeration/countbyenumerating(with:objects:count:)
- (NSUInteger)countByEnumeratingWithState:(NSFastEnumerationState*)state
                                  objects:(__unsafe_unretained id[])buffer
                                    count:(NSUInteger)len;
@end

// foundation/nsstring
@interface NSString : NSObject
// foundation/nsstring/utf8string
@property(readonly) const char* UTF8String;
// foundation/nsstring/init(bytes:length:encoding:)
- (instancetype)initWithBytes:(const void*)bytes
                       length:(NSUInteger)len
                     encoding:(NSStringEncoding)encoding;
@end

// foundation/nsarray
@interface NSArray<__covariant ObjectType> : NSObject <NSFastEnumeration>
@end
