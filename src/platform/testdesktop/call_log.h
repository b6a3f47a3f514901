// The records of the helper's accessibility, workspace and spelling calls,
// for the controller's "axlog" and "spelllog".
//
// Threads: any; each log is guarded by its own mutex, so entries keep the
// order in which the calls were made.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace platform::testdesktop {

// Calls are recorded only once a controller is there to take the records, so
// that a helper on the empty desktop does not keep them for ever.
void keepCallLogs();
bool callLogsKept();

void logAxCall(Json entry);
// Every entry since the last take, oldest first.
Json takeAxCalls();

// Kept as asked, and turned into JSON only when the controller takes it, since
// a spell request checks every word.
void logSpellCall(std::u16string_view text, const std::optional<std::string>& language);
Json takeSpellCalls();

}  // namespace platform::testdesktop
