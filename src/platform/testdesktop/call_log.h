// The records of the helper's accessibility, workspace and spelling calls,
// for the controller's "axlog" and "spelllog".
//
// Threads: any; each log is guarded by its own mutex, so entries keep the
// order in which the calls were made.
#pragma once

#include "platform/json.h"

namespace platform::testdesktop {

void logAxCall(Json entry);
// Every entry since the last take, oldest first.
Json takeAxCalls();

void logSpellCall(Json entry);
Json takeSpellCalls();

}  // namespace platform::testdesktop
