#include "app/command_reader.h"

#include <string>

#include "app/command_dispatch.h"
#include "app/command_grammar.h"
#include "app/work_queues.h"
#include "platform/process.h"
#include "platform/queues.h"
#include "platform/standard_streams.h"

void readCommands() {
  std::string line;
  while (platform::readInputLine(line)) {
    if (auto command = parseCommand(line)) submitCommand(std::move(*command));
  }
  // Every command read so far gets its reply before the process ends.
  platform::sync(watchQueue, [] {});
  platform::sync(spellQueue, [] {});
  platform::sync(contextQueue, [] {});
  platform::async(platform::mainQueue(), [] { platform::exitProcess(0); });
}
