// The serial work queues, created by start-up before any other thread runs
// and never changed afterwards, so any thread may read these pointers.
#pragma once

#include "platform/queues.h"

extern platform::WorkQueue* watchQueue;    // "dictation.watch"
extern platform::WorkQueue* spellQueue;    // "dictation.spell"
extern platform::WorkQueue* contextQueue;  // "dictation.context"
