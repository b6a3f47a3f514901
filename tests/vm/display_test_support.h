// What the tests on real display servers inside the test machine share:
// starting the servers, bounded waits on what they do asynchronously, and
// reading the helper's lines and a window's events.
//
// Threads: the test thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "helper_process.h"
#include "platform/json.h"

// Starts the program at the path argv[0] with arguments argv, its output to
// the file log.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log);

// Ends each process started (a pid above 0) with SIGTERM and reaps it, in
// the order given.
void stopProcesses(const std::vector<pid_t>& pids);

// Waits at most timeout for done, looking every 50 ms: what a real display
// server does with a key takes its time, and nothing tells when it is done.
bool within(std::chrono::milliseconds timeout, const std::function<bool()>& done);

// The events from index from on, one a line, for failure messages.
std::string describe(const std::vector<platform::Json>& events, std::size_t from = 0);

// The helper's lines up to and including last; a failure when last does not
// come within 20 s of the line before.
std::vector<std::string> linesThrough(HelperProcess& helper, std::string_view last);
