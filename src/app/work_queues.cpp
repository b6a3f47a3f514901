#include "app/work_queues.h"

platform::WorkQueue* watchQueue = nullptr;
platform::WorkQueue* spellQueue = nullptr;
platform::WorkQueue* contextQueue = nullptr;
