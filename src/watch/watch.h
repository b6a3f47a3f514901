// The correction watch.
//
// Threads: the watch queue only, with watchLock held by the caller of
// startWatch, stopWatch and readWatch; none of them takes the lock itself.
// watchLock is taken before the output lock, never the reverse.
#pragma once

#include <functional>
#include <mutex>
#include <string>

extern std::mutex watchLock;

// Runs operation with watchLock held.
void locked(const std::function<void()>& operation);

enum class Sample {
  full,   // the tick and "unwatch": may end the watch and report
  quick,  // Return or keypad Enter: only records a changed span
};
enum class FinalReport {
  skip,
  learn,  // emit the final learn report when one is due
};

// Ends the current watch unreported, then schedules the delayed start that
// looks for text in the focused field.
void startWatch(const std::u16string& text);
// Ends the current watch, if any; with FinalReport::learn it first writes the
// final learn report when the latest span is new.
void stopWatch(FinalReport report);
// Samples the watched field; does nothing while no watch exists.
void readWatch(Sample sample);
