// "context" and "paste" then "enter" of the desktop helper against a GTK 3
// window, on a desktop the program finds in its environment:
//   scripts/with-desktop build-bench/bench/atspi_context_bench
//
// Context: the helper's reply against atspi_context_baseline, a minimal
// program that makes the bare X and libatspi calls of the same snapshot and
// answers over the same pipes; on the focused entry and on a 1 MiB text view.
// Paste: the time from "paste" to the text in the entry, from "paste" and
// "enter" to the entry's activation with the text, and from a lone "enter" to
// an activation.
//
// Threads: one; every child is read on the benchmark thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using platform::Json;

// A child that writes one JSON event a line: the test window.
class Window {
 public:
  explicit Window(std::string title)
      : process_("/usr/bin/python3",
                 {.setup = {}, .arguments = {WINDOWS_DIR "/gtk3_window.py", title}}) {
    waitFor([](const Json& event) { return event.value("event", "") == "ready"; });
  }

  void command(Json command) {
    const std::string name = command["command"];
    process_.send(command.dump() + "\n");
    waitFor([&](const Json& event) {
      return event.value("event", "") == "done" && event.value("command", "") == name;
    });
  }

  template <typename Predicate>
  Json waitFor(Predicate predicate) {
    for (;;) {
      Json event = Json::parse(process_.readLine(), nullptr, false);
      if (event.is_object() && predicate(event)) return event;
    }
  }

 private:
  ChildProcess process_;
};

// What every benchmark shares: the clipboard's owner, the window, the helper
// and the baseline, started once.
struct Desktop {
  ChildProcess clipboard{"/bin/sh",
                         {.setup = {},
                          .arguments = {"-c",
                                        "printf %s 'pasted text' | exec xclip -quiet -selection "
                                        "clipboard -loops 0 2>&1"}}};
  Window window{"Bench"};
  ChildProcess helper{DESKTOP_HELPER_PATH};
  ChildProcess baseline{ATSPI_BASELINE_PATH};

  Desktop() {
    clipboard.readLine();  // xclip says it serves the clipboard
    if (helper.readLine() != "ready") std::abort();
  }
};

Desktop& desktop() {
  static Desktop shared;
  return shared;
}

void focusWithText(const char* widget, const std::string& text, int caret) {
  Window& window = desktop().window;
  window.command({{"command", "focus"}, {"widget", widget}});
  window.command({{"command", "set-text"}, {"widget", widget}, {"text", text}});
  window.command({{"command", "select"}, {"widget", widget}, {"caret", caret}});
}

// Sends one "context" request to child and waits for its reply; false when
// the reply has no field.
bool requestContext(ChildProcess& child, std::int64_t id,
                    bool (*readField)(const std::string& reply)) {
  const std::string request = "context " + std::to_string(id);
  child.send(request + "\n");
  // The helper also reports the keys that the paste benchmarks posted.
  std::string reply = child.readLine();
  while (!reply.starts_with(request + " ")) reply = child.readLine();
  return readField(reply);
}

// One request after another, each answered before the next is sent; only the
// measured child's requests are timed. Each is followed by an untimed request
// to the other child, so that the helper and the baseline meet the same
// machine, request by request, however its load moves. A reply without the
// field (a query ran out of time) did less work than the others: the counter
// "without_field" says how many there were.
struct Contender {
  ChildProcess& child;
  bool (*readField)(const std::string& reply);
};

void answerContext(benchmark::State& state, Contender measured, Contender other) {
  std::int64_t id = 0;
  std::int64_t withoutField = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!requestContext(measured.child, ++id, measured.readField)) ++withoutField;
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    requestContext(other.child, id, other.readField);
  }
  state.counters["without_field"] = static_cast<double>(withoutField);
}

bool helperReadField(const std::string& reply) {
  return reply.find("\"field\"") != std::string::npos;
}

// "context ID TITLE ID NAME TEXT START END CARET", lengths and offsets.
bool baselineReadField(const std::string& reply) {
  std::istringstream fields(reply);
  std::string word;
  std::size_t lengths[4] = {};
  fields >> word >> word >> lengths[0] >> lengths[1] >> lengths[2] >> lengths[3];
  return lengths[3] > 0;
}

void entryText() {
  focusWithText("entry", "Dear Ann, \U0001F44D see you at the caf\u00e9", 20);
}

std::string largeText() {
  std::string text;
  for (int line = 0; text.size() < (1u << 20); ++line) {
    text += "line " + std::to_string(line) + " of a large text view\n";
  }
  return text;
}

Contender helper() {
  return {desktop().helper, helperReadField};
}

Contender baseline() {
  return {desktop().baseline, baselineReadField};
}

void BM_Context_Gtk3Entry_Helper(benchmark::State& state) {
  entryText();
  answerContext(state, helper(), baseline());
}

void BM_Context_Gtk3Entry_Baseline(benchmark::State& state) {
  entryText();
  answerContext(state, baseline(), helper());
}

void largeView() {
  const std::string text = largeText();
  focusWithText("text", text, static_cast<int>(text.size() / 2));
}

void BM_Context_TextView1MiB_Helper(benchmark::State& state) {
  largeView();
  answerContext(state, helper(), baseline());
}

void BM_Context_TextView1MiB_Baseline(benchmark::State& state) {
  largeView();
  answerContext(state, baseline(), helper());
}

// Sends lines to the helper and times until the window reports what done
// accepts; the entry is emptied between iterations, untimed. Returns the
// events that ended the iterations.
template <typename Done>
std::vector<Json> timeToEvent(benchmark::State& state, const std::string& lines, Done done) {
  Desktop& shared = desktop();
  focusWithText("entry", "", 0);
  std::vector<Json> events;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    shared.helper.send(lines);
    events.push_back(shared.window.waitFor(done));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    shared.window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", ""}});
  }
  return events;
}

bool isActivation(const Json& event) {
  return event.value("event", "") == "activate";
}

void BM_Paste_TextLands(benchmark::State& state) {
  timeToEvent(state, "paste\n", [](const Json& event) {
    return event.value("event", "") == "text" && event.value("text", "") == "pasted text";
  });
}

// The counter "without_text" says how many Returns came before the pasted
// text: after the bound, when the paste took longer than that to land.
void BM_PasteThenEnter_ActivatesWithText(benchmark::State& state) {
  const std::vector<Json> activations = timeToEvent(state, "paste\nenter\n", isActivation);
  state.counters["without_text"] = static_cast<double>(
      std::count_if(activations.begin(), activations.end(),
                    [](const Json& event) { return event.value("text", "") != "pasted text"; }));
}

void BM_Enter_Activates(benchmark::State& state) {
  timeToEvent(state, "enter\n", isActivation);
}

BENCHMARK(BM_Context_Gtk3Entry_Helper)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Context_Gtk3Entry_Baseline)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Context_TextView1MiB_Helper)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Context_TextView1MiB_Baseline)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste_TextLands)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteThenEnter_ActivatesWithText)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enter_Activates)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
