// Start-up: sets up the queues and the event tap, says "ready", starts the
// command reader and serves the main run loop for the life of the process.
#include "app/command_reader.h"
#include "app/constants.h"
#include "app/output.h"
#include "app/work_queues.h"
#include "input/input_state.h"
#include "input/tap_callback.h"
#include "platform/accessibility.h"
#include "platform/events.h"
#include "platform/process.h"
#include "platform/queues.h"

int main() {
  platform::prepareProcess();
  watchQueue = platform::createSerialQueue("dictation.watch");
  spellQueue = platform::createSerialQueue("dictation.spell");
  contextQueue = platform::createSerialQueue("dictation.context");

  static platform::UniqueTapPort tapPort = platform::eventTapCreate(mask, tapCallback);
  if (!tapPort) {
    emit("denied");
    platform::exitProcess(2);
  }
  tap = tapPort.get();

  // No accessibility query of this process waits longer than this for an
  // application's answer, unless an element is given a shorter time.
  platform::axSetMessagingTimeout(platform::axCreateSystemWide().get(), globalMessagingTimeout);

  platform::eventTapAddToMainRunLoop(tap);
  platform::eventTapEnable(tap, true);
  emit("ready");
  platform::asyncConcurrent(readCommands);
  platform::runMainLoop();
}
