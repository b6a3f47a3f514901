// Hands a parsed command to the queue that runs it.
//
// Threads: called by the command reader; never waits for the work.
#pragma once

#include "app/command_grammar.h"

void submitCommand(Command command);
