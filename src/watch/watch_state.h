// The state of the correction watch: at most one watch, its tick timer and
// the count of stops.
//
// Threads: read and written only on watchQueue, with watchLock held. Seen by
// any holder of the lock, watch and watchTimer are both present or both
// absent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/accessibility.h"
#include "platform/clock.h"
#include "platform/queues.h"

// One watch over a field after text was inserted into it. Texts are UTF-16;
// times are on the wall clock.
struct Watch {
  platform::AxRef element;    // the watched field, focused at the delayed start
  std::u16string original;    // the inserted text as "watch" gave it
  std::u16string prefix;      // the field's text before the inserted text
  std::u16string suffix;      // the field's text after it
  std::u16string last;        // the latest span seen
  platform::WallTime edited;  // when last last changed
  std::u16string reported;    // the span of the latest idle report
  platform::WallTime started;
};

extern std::optional<Watch> watch;
extern std::shared_ptr<platform::Timer> watchTimer;
// The number of stops so far; a delayed start goes ahead only when it is
// unchanged since the start was scheduled.
extern std::int64_t watchGeneration;
