// Starting a child process for a test or a benchmark: its program and
// arguments, its standard streams as the caller arranges them, SIGPIPE back
// at its default (the callers ignore it, and a child must not inherit that).
//
// Threads: any.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

enum class ProcessGroup {
  parents,  // the child stays in the caller's process group
  own,      // the child leads a group of its own, so that its whole group can be ended
};

struct Spawned {
  pid_t pid = -1;  // -1 when it did not start
  int error = 0;   // the errno of posix_spawn when it did not start
};

// Starts argv[0] with arguments argv in this process's environment; arrange
// adds the file actions.
Spawned spawnChild(const std::vector<std::string>& argv,
                   const std::function<void(posix_spawn_file_actions_t&)>& arrange,
                   ProcessGroup group);
