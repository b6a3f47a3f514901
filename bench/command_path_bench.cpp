// The command path of the whole process: lines in on standard input, replies
// out on standard output. The helper runs on the test desktop with an empty
// world and a scripted spell checker; its floor is a program that echoes
// every line with one write(2). A second echo program hands each line from
// its reading thread to a writing thread, as the helper's reader hands each
// command to a queue: it shows what that hand-off alone costs; run with two
// writers that hold one lock shared around their writes, it has the shape of the
// helper's "spell" and "context" queues. Each iteration measures all of
// them, one after the other, so that they see the same load on the machine. A last measure runs the helper's own work for
// the same stream (grammar, handlers, replies written to /dev/null) on one
// thread inside this process: what the stream costs before any hand-off or
// wait for input.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/command_grammar.h"
#include "ax/context_request.h"
#include "child_process.h"
#include "platform/testdesktop/request_handlers.h"
#include "spell/spell_request.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Json;

constexpr std::size_t kStreamLines = 2000;

// The scripted checker knows a few words in its one language. The test
// desktop's records of the helper's calls are for tests and would pile up
// here, so the benchmark declines them.
const Json kSpelling = {{"op", "spell"},
                        {"languages", {"en"}},
                        {"known", {{"en", {"the", "quick", "brown", "fox", "jumps"}}}}};

ChildOptions helperOptions() {
  const Json noCallLogs = {{"op", "calllogs"}, {"keep", false}};
  return {.controlled = true, .setup = {noCallLogs, kSpelling}, .arguments = {}};
}

std::string contextLine(std::size_t id) {
  return "context " + std::to_string(id) + "\n";
}

std::string spellLine(std::size_t id) {
  return "spell " + std::to_string(id) +
         R"( {"words":["The","quick","brwon","fox","jumps"],"langs":["en"]})" + "\n";
}

// "context" and "spell" lines taken in turn.
std::string stream() {
  std::string lines;
  for (std::size_t id = 0; id < kStreamLines; ++id) {
    lines += id % 2 == 0 ? contextLine(id) : spellLine(id);
  }
  return lines;
}

// The helper is up and answers both kinds of request; replies of different
// kinds may overtake each other.
bool helperAnswers(ChildProcess& helper) {
  if (helper.readLine() != "ready") return false;
  helper.send(contextLine(0) + spellLine(1));
  std::vector<std::string> replies = {helper.readLine(), helper.readLine()};
  std::ranges::sort(replies);
  return replies == std::vector<std::string>{"context 0 {}", "spell 1 [true,true,false,true,true]"};
}

bool echoAnswers(ChildProcess& echo) {
  echo.send(contextLine(0));
  return echo.readLine() + "\n" == contextLine(0);
}

double seconds(Clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

double percentile(std::vector<double> samples, double fraction) {
  const auto at = samples.begin() + static_cast<std::ptrdiff_t>(fraction * (samples.size() - 1));
  std::nth_element(samples.begin(), at, samples.end());
  return *at;
}

// Every line in, the last reply out: the time of one pass of the stream.
double streamSeconds(ChildProcess& child, const std::string& lines) {
  const Clock::time_point start = Clock::now();
  child.pump(lines, kStreamLines);
  return seconds(Clock::now() - start);
}

double roundTripSeconds(ChildProcess& child, std::size_t id) {
  const std::string line = contextLine(id);
  const Clock::time_point start = Clock::now();
  child.send(line);
  benchmark::DoNotOptimize(child.readLine());
  return seconds(Clock::now() - start);
}

// Time per iteration is the helper's; the counters give the median of each,
// in milliseconds per stream.
void BM_CommandStream(benchmark::State& state) {
  ChildProcess helper(HELPER_PATH, helperOptions());
  ChildProcess echo(ECHO_BASELINE_PATH);
  ChildProcess handoff(HANDOFF_ECHO_BASELINE_PATH);
  ChildProcess twoQueues(HANDOFF_ECHO_BASELINE_PATH,
                         {.controlled = false, .setup = {}, .arguments = {"2"}});
  if (!helperAnswers(helper) || !echoAnswers(echo) || !echoAnswers(handoff) ||
      !echoAnswers(twoQueues)) {
    state.SkipWithError("unexpected replies");
    return;
  }
  const std::string lines = stream();
  std::vector<double> helperTimes, echoTimes, handoffTimes, twoQueueTimes;
  for (auto _ : state) {
    helperTimes.push_back(streamSeconds(helper, lines));
    echoTimes.push_back(streamSeconds(echo, lines));
    handoffTimes.push_back(streamSeconds(handoff, lines));
    twoQueueTimes.push_back(streamSeconds(twoQueues, lines));
    state.SetIterationTime(helperTimes.back());
  }
  state.counters["helper_ms"] = percentile(helperTimes, 0.5) * 1e3;
  state.counters["echo_ms"] = percentile(echoTimes, 0.5) * 1e3;
  state.counters["handoff_ms"] = percentile(handoffTimes, 0.5) * 1e3;
  state.counters["two_queues_ms"] = percentile(twoQueueTimes, 0.5) * 1e3;
  // CPU time per stream over each program's life, all threads, kernel included.
  const double streams = static_cast<double>(state.iterations());
  state.counters["helper_cpu_ms"] = helper.waitForCpuSeconds() / streams * 1e3;
  state.counters["echo_cpu_ms"] = echo.waitForCpuSeconds() / streams * 1e3;
  state.counters["two_queues_cpu_ms"] = twoQueues.waitForCpuSeconds() / streams * 1e3;
}

// One "context" request at a time; the counters give the median and the 99th
// percentile of each, in microseconds.
void BM_ContextRoundTrip(benchmark::State& state) {
  ChildProcess helper(HELPER_PATH, helperOptions());
  ChildProcess echo(ECHO_BASELINE_PATH);
  ChildProcess handoff(HANDOFF_ECHO_BASELINE_PATH);
  if (!helperAnswers(helper) || !echoAnswers(echo) || !echoAnswers(handoff)) {
    state.SkipWithError("unexpected replies");
    return;
  }
  std::vector<double> helperTimes, echoTimes, handoffTimes;
  std::size_t id = 0;
  for (auto _ : state) {
    helperTimes.push_back(roundTripSeconds(helper, ++id));
    echoTimes.push_back(roundTripSeconds(echo, id));
    handoffTimes.push_back(roundTripSeconds(handoff, id));
    state.SetIterationTime(helperTimes.back());
  }
  for (const auto& [name, times] :
       {std::pair{"helper", &helperTimes}, std::pair{"echo", &echoTimes},
        std::pair{"handoff", &handoffTimes}}) {
    state.counters[std::string(name) + "_p50_us"] = percentile(*times, 0.5) * 1e6;
    state.counters[std::string(name) + "_p99_us"] = percentile(*times, 0.99) * 1e6;
  }
}

// The stream's commands parsed and answered in turn, as the reader and the
// queues would, with the scripted checker as the controller sets it up.
void BM_CommandWorkInProcess(benchmark::State& state) {
  platform::testdesktop::handleSpell(kSpelling);
  std::vector<std::string> lines;
  for (std::size_t id = 0; id < kStreamLines; ++id) {
    std::string line = id % 2 == 0 ? contextLine(id) : spellLine(id);
    line.pop_back();
    lines.push_back(std::move(line));
  }
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int saved = ::dup(STDOUT_FILENO);
  std::cout.flush();
  ::dup2(devNull, STDOUT_FILENO);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      std::optional<Command> command = parseCommand(line);
      if (auto* spell = std::get_if<SpellCommand>(&*command)) {
        answerSpellRequest(spell->id, spell->words, spell->langs);
      } else if (auto* context = std::get_if<ContextCommand>(&*command)) {
        answerContextRequest(context->id);
      }
    }
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(devNull);
}

BENCHMARK(BM_CommandStream)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContextRoundTrip)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandWorkInProcess)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
