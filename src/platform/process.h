// Process-wide set-up and exit.
#pragma once

namespace platform {

// Standard error goes nowhere; the broken-pipe signal takes its default action.
void prepareProcess();
// Ends the process at once with status, without running static destructors
// while other threads still work.
[[noreturn]] void exitProcess(int status);

}  // namespace platform
