// "context" of the desktop helper in one application of the matrix
// (tests/apps), against one AT-SPI round trip to the same application (a
// GetState of its focused text element, sent by this program) in the same
// run, on a document of a given number of filler paragraphs (about 15 make a
// page):
//   tests/apps/with-clean-home build-bench/bench/apps_context_bench APP PARAGRAPHS
// Browsers are measured in the page's rich editor, the others in their
// document or at their prompt, with the caret at the end. After the
// benchmarks it prints one Markdown row: application, paragraphs, the two
// medians, their ratio, the D-Bus calls the helper sent per "context" and
// the round trips they took (medians; calls sent together before one wait
// are one round trip), and how many replies lacked the field. The calls are counted
// inside the helper by bus_call_counter, preloaded into it alone: libatspi
// talks to most applications over direct connections that no monitor on the
// accessibility bus sees.
//
// Threads: one; every child is read on the benchmark thread.
#include <benchmark/benchmark.h>

#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "accessibility_probe.h"
#include "app_process.h"
#include "applications.h"
#include "child_process.h"
#include "desktop_state.h"
#include "documents.h"
#include "fake_user.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "apps_context_bench: %s\n", why.c_str());
  std::exit(1);
}

struct Measured {
  std::vector<double> contextMs;
  std::vector<double> stateMs;
  std::vector<double> calls;
  std::vector<double> roundTrips;
  std::vector<double> waitedMs;  // for replies, per context
  // The focused text's own calls, by AccessibilityProbe::FocusedCall.
  std::vector<double> ownCallMs[7];
  int withoutField = 0;
};

// The counts of D-Bus calls the helper sends and of the round trips they
// take, in a file it maps as well. From
// construction until passedOn, a process started gets the counter preloaded.
class CallCounter {
 public:
  CallCounter() {
    std::string pattern = std::filesystem::temp_directory_path() / "bus-calls-XXXXXX";
    const int file = ::mkstemp(pattern.data());
    if (file < 0) fail("no file for the call counter");
    path_ = pattern;
    void* mapped = ::ftruncate(file, kBytes) == 0
                       ? ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0)
                       : MAP_FAILED;
    ::close(file);
    if (mapped == MAP_FAILED) fail("cannot map the call counter");
    count_ = static_cast<std::int64_t*>(mapped);
    ::setenv("BUS_CALL_COUNTER_FILE", path_.c_str(), 1);
    ::setenv("LD_PRELOAD", BUS_CALL_COUNTER_PATH, 1);
  }
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;
  ~CallCounter() {
    passedOn();
    ::munmap(count_, kBytes);
    ::unlink(path_.c_str());
  }

  // Processes started from now on are not counted.
  void passedOn() {
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("BUS_CALL_COUNTER_FILE");
  }

  std::int64_t calls() const {
    return std::atomic_ref<std::int64_t>(count_[0]).load(std::memory_order_relaxed);
  }
  std::int64_t roundTrips() const {
    return std::atomic_ref<std::int64_t>(count_[1]).load(std::memory_order_relaxed);
  }
  // Time the helper spent waiting for replies, in milliseconds.
  double waitedMs() const {
    return static_cast<double>(
               std::atomic_ref<std::int64_t>(count_[2]).load(std::memory_order_relaxed)) /
           1e6;
  }

 private:
  static constexpr std::size_t kBytes = 3 * sizeof(std::int64_t);
  std::string path_;
  std::int64_t* count_ = nullptr;
};

// The helper, then the application with its document, the caret at the end
// of its field; started once.
class Bench {
 public:
  Bench(const Application& application, int paragraphs)
      : application_(application), helper_(DESKTOP_HELPER_PATH) {
    std::string pattern = std::filesystem::temp_directory_path() / "matrix-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail("no temporary directory");
    workspace_.dir = pattern;
    workspace_.fillerParagraphs = paragraphs;
    if (!prepare(application, workspace_)) fail("cannot prepare " + workspace_.dir);
    counter_.passedOn();
    if (helper_.readLine() != "ready") fail("the helper did not say ready");
    for (const auto end = Clock::now() + 5s;
         !AccessibilityProbe::busEnabled().value_or(false) && Clock::now() < end;) {
      std::this_thread::sleep_for(50ms);
    }
    app_ = std::make_unique<AppProcess>(application.argv(workspace_), workspace_.dir + "/app.log");
    DesktopState desktop;
    std::optional<Window> window;
    for (const auto end = Clock::now() + 180s; !window && Clock::now() < end;) {
      window = desktop.activeWindow();
      if (window && desktop.titleOf(*window).find(application.title) == std::string::npos) {
        window.reset();
      }
      if (!window) std::this_thread::sleep_for(50ms);
    }
    if (!window) fail(std::string(application.display) + " showed no window");
    pid_ = desktop.processOf(*window).value_or(-1);
    if (!waitForField()) fail("nothing read in " + std::string(application.display));
    FakeUser user;
    // A tab the page takes before it is ready is lost: the page's F2 puts
    // the focus back on its first field, and the tabs are tried again.
    bool inRichEditor = application.tabsToRichEditor == 0;
    for (int attempt = 0; attempt < 5 && !inRichEditor; ++attempt) {
      user.tap(XK_F2);
      for (int tab = 0; tab < application.tabsToRichEditor; ++tab) user.tap(XK_Tab);
      inRichEditor = waitForField(kRichFirstLine, 5s);
    }
    if (!inRichEditor) fail("the rich editor did not take the focus");
    if (application.field == FieldKind::document) {
      const auto held = user.hold({XK_Control_L});
      user.tap(XK_End);
    }
    if (!waitForField()) fail("nothing read after the caret moved");
    if (!probe_.findFocusedText(pid_)) fail("no focused text element");
  }

  ~Bench() {
    app_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(workspace_.dir, ignored);
  }

  // One "context" request; whether its reply has what the helper reads
  // there: the field, or where the application gives none, its name.
  bool context() {
    const std::string request = "context " + std::to_string(++requests_);
    helper_.send(request + "\n");
    std::string reply = helper_.readLine();
    while (!reply.starts_with(request + " ")) reply = helper_.readLine();
    const platform::Json snapshot =
        platform::Json::parse(reply.substr(request.size() + 1), nullptr, false);
    if (!snapshot.is_object()) return false;
    field_ = snapshot.contains("field") ? snapshot["field"].dump() : std::string();
    if (application_.field != FieldKind::terminalWithoutField) return snapshot.contains("field");
    const platform::Json app = snapshot.value("app", platform::Json::object());
    return app.is_object() && app.value("name", "") == application_.app.value("name", "");
  }

  bool askState() { return probe_.askFocusedState(); }
  bool askFocused(AccessibilityProbe::FocusedCall call) { return probe_.askFocused(call); }
  std::int64_t calls() const { return counter_.calls(); }
  std::int64_t roundTrips() const { return counter_.roundTrips(); }
  double waitedMs() const { return counter_.waitedMs(); }

  // A watch on text the field holds, left to sample kTicks times: its calls,
  // round trips and time waited for replies per sample. None where the
  // field is a terminal's or the watch made no calls (it did not start, or
  // ended at its first sample).
  struct Tick {
    double calls;
    double roundTrips;
    double waitedMs;
  };
  std::optional<Tick> watchTicks() {
    if (isTerminal(application_.field)) return std::nullopt;
    constexpr int kTicks = 10;
    // In the rich editor, a word every filler paragraph holds: the caret is
    // where the tab left it, and the text read lies around it.
    const std::string watched =
        application_.tabsToRichEditor > 0 ? "paragraph" : "Beta line in the middle.";
    helper_.send("watch {\"text\":\"" + watched + "\"}\n");
    // The start waits 0.3 s and samples 0.4 s later, then every 0.4 s.
    std::this_thread::sleep_for(1000ms);
    const std::int64_t calls = counter_.calls();
    const std::int64_t roundTrips = counter_.roundTrips();
    const double waited = counter_.waitedMs();
    std::this_thread::sleep_for(400ms * kTicks);
    const Tick tick{static_cast<double>(counter_.calls() - calls) / kTicks,
                    static_cast<double>(counter_.roundTrips() - roundTrips) / kTicks,
                    (counter_.waitedMs() - waited) / kTicks};
    helper_.send("unwatch\n");
    if (tick.calls == 0) return std::nullopt;
    return tick;
  }
  Measured& measured() { return measured_; }

 private:
  // Waits for a reply with the field, holding showing where given.
  bool waitForField(std::string_view showing = {}, Clock::duration timeout = 60s) {
    for (const auto end = Clock::now() + timeout; Clock::now() < end;) {
      if (context() && field_.find(showing) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  const Application& application_;
  Workspace workspace_;
  CallCounter counter_;
  ChildProcess helper_;
  std::unique_ptr<AppProcess> app_;
  AccessibilityProbe probe_;
  pid_t pid_ = -1;
  std::int64_t requests_ = 0;
  std::string field_;  // the last reply's field, as JSON
  Measured measured_;
};

Bench* bench = nullptr;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_Context(benchmark::State& state) {
  for (auto _ : state) {
    const std::int64_t callsBefore = bench->calls();
    const std::int64_t roundTripsBefore = bench->roundTrips();
    const double waitedBefore = bench->waitedMs();
    const auto start = Clock::now();
    if (!bench->context()) ++bench->measured().withoutField;
    const double ms = millisecondsSince(start);
    bench->measured().contextMs.push_back(ms);
    bench->measured().calls.push_back(static_cast<double>(bench->calls() - callsBefore));
    bench->measured().roundTrips.push_back(
        static_cast<double>(bench->roundTrips() - roundTripsBefore));
    bench->measured().waitedMs.push_back(bench->waitedMs() - waitedBefore);
    state.SetIterationTime(ms / 1000);
  }
}

// Times one call of the benchmark's own per iteration into samples.
template <typename Call>
void timeCalls(benchmark::State& state, std::vector<double>& samples, Call call,
               const char* failure) {
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!call()) state.SkipWithError(failure);
    const double ms = millisecondsSince(start);
    samples.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
}

void BM_GetState(benchmark::State& state) {
  timeCalls(
      state, bench->measured().stateMs, [] { return bench->askState(); }, "GetState failed");
}

// The focused text's own calls that the helper may make, one at a time:
// what each costs in this application.
void BM_FocusedCall(benchmark::State& state) {
  const auto call = static_cast<AccessibilityProbe::FocusedCall>(state.range(0));
  timeCalls(
      state, bench->measured().ownCallMs[state.range(0)],
      [call] { return bench->askFocused(call); }, "the call failed");
}

BENCHMARK(BM_Context)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetState)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FocusedCall)
    ->DenseRange(0, 6)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) fail("usage: apps_context_bench APP PARAGRAPHS [benchmark flags]");
  const std::string name = argv[1];
  const int paragraphs = std::atoi(argv[2]);
  const auto& all = applications();
  const auto application =
      std::find_if(all.begin(), all.end(), [&](const Application& a) { return a.name == name; });
  if (application == all.end()) fail("no application " + name);
  argv[2] = argv[0];
  argc -= 2;
  argv += 2;
  benchmark::Initialize(&argc, argv);
  {
    Bench shared(*application, paragraphs);
    bench = &shared;
    benchmark::RunSpecifiedBenchmarks();
    const Measured& m = shared.measured();
    const double context = median(m.contextMs), state = median(m.stateMs);
    std::printf("| %s | %d | %.2f | %.3f | %.1f | %.0f | %.0f | %d |\n", application->display,
                paragraphs, context, state, state > 0 ? context / state : 0.0, median(m.calls),
                median(m.roundTrips), m.withoutField);
    // Not rows of the table: a watch's samples against a context, and the
    // focused text's own calls.
    if (const auto tick = shared.watchTicks()) {
      std::printf(
          "watch sample (mean of 10): %.1f calls, %.1f round trips, %.2f ms waiting for replies; "
          "context (median): %.2f ms waiting for replies\n",
          tick->calls, tick->roundTrips, tick->waitedMs, median(m.waitedMs));
    } else if (!isTerminal(application->field)) {
      std::printf("watch sample: none (the watch made no calls after its start)\n");
    }
    std::printf(
        "the focused text's own calls (ms, median): GetNSelections %.3f, GetSelection %.3f, "
        "GetText %.3f, CaretOffset %.3f, GetChildren %.3f, ChildCount %.3f, GetChildAtIndex %.3f\n",
        median(m.ownCallMs[0]), median(m.ownCallMs[1]), median(m.ownCallMs[2]),
        median(m.ownCallMs[3]), median(m.ownCallMs[4]), median(m.ownCallMs[5]),
        median(m.ownCallMs[6]));
    bench = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
