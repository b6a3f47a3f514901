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
// that a helper on the empty desktop does not keep them for ever; a controller
// may decline them at set-up ("calllogs"), as a benchmark does.
void keepCallLogs(bool keep);

void logFrontCall();
void logCopyCall(std::string_view element, std::string_view attribute);
void logSetCall(std::string_view element, std::string_view attribute);
void logTimeoutCall(std::string_view element, double seconds);
// Every accessibility and workspace call since the last take, oldest first.
Json takeAxCalls();

void logSpellCall(std::string_view text, const std::optional<std::string>& language);
// Every spelling check since the last take, oldest first.
Json takeSpellCalls();

}  // namespace platform::testdesktop
