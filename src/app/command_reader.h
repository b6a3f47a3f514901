// The command reader: reads standard input line by line and hands each
// command to the queue that owns it, without waiting.
//
// Threads: runs as one work item on the shared concurrent queue for the life
// of the process; the only reader of standard input. Keeps no state.
#pragma once

// Returns only after the end of input, once the serial queues have drained
// and the exit has been queued on the main queue.
void readCommands();
