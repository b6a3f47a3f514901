// Stand-in for the AppKit declarations the macOS backend's Objective-C++
// uses. Written from Apple's reference pages; each comment names its page
// under https://developer.apple.com/documentation/. Declarations only.
#pragma once

#import <Foundation/Foundation.h>
#include <sys/types.h>

// appkit/nsrunningapplication
@interface NSRunningApplication : NSObject
@property(readonly) pid_t processIdentifier;           // .../processidentifier
@property(readonly, copy) NSString* localizedName;     // .../localizedname
@property(readonly, copy) NSString* bundleIdentifier;  // .../bundleidentifier
@end

// appkit/nsworkspace
@interface NSWorkspace : NSObject
@property(class, readonly, strong) NSWorkspace* sharedWorkspace;  // .../shared
// .../frontmostapplication
@property(readonly, strong) NSRunningApplication* frontmostApplication;
@end

// appkit/nsspellchecker
@interface NSSpellChecker : NSObject
@property(class, readonly, strong) NSSpellChecker* sharedSpellChecker;  // .../shared
@property(readonly, copy) NSArray<NSString*>* availableLanguages;       // .../availablelanguages
// .../checkspelling(of:startingat:language:wrap:inspelldocumentwithtag:wordcount:)
- (NSRange)checkSpellingOfString:(NSString*)stringToCheck
                      startingAt:(NSInteger)startingOffset
                        language:(NSString*)language
                            wrap:(BOOL)wrapFlag
          inSpellDocumentWithTag:(NSInteger)tag
                       wordCount:(NSInteger*)wordCount;
@end
