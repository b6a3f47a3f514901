// Reads the JSON results of the benchmark programs (run with repetitions and
// aggregates) and prints one Markdown table: each figure, our value, the
// baseline's, how they compare, the goal, and pass or miss. Every value is
// the median over the repetitions. Exits with status 1 when a result is
// missing.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// What a value counts: time (kept in seconds) or memory (in MiB).
enum class Unit { nanoseconds, microseconds, milliseconds, seconds, mebibytes };

// A measured value: a benchmark (by the start of its run name) and either
// its time per iteration ("time") or one of its counters, in its unit.
struct Source {
  std::string run;
  std::string field;
  Unit unit = Unit::seconds;
};

enum class Kind {
  timeRatio,        // ours / baseline, lower is better
  throughputRatio,  // baseline time / our time, higher is better
  difference,       // ours - baseline
  amount,           // ours alone, against a limit
};

struct Figure {
  std::string name;
  Source ours;
  std::optional<Source> baseline;
  Kind kind;
  std::optional<double> goal;  // a ratio, seconds or MiB; none: reported only
};

Source time(const char* run) {
  return {run, "time", Unit::seconds};
}

const std::vector<Figure>& figures() {
  static const std::vector<Figure> all = {
      {"Tap callback, key-down with 8 held keys and 20 chords, one event at a time (median)",
       {"BM_OneEventAtATime/idle:0", "callback_ns", Unit::nanoseconds},
       Source{"BM_OneEventAtATime/idle:0", "write_ns", Unit::nanoseconds},
       Kind::timeRatio,
       1.2},
      {"- same, events back to back (mean)", time("BM_CallbackBackToBack"),
       time("BM_WriteBackToBack"), Kind::timeRatio, std::nullopt},
      {"- same, after a 200 us idle pause (median)",
       {"BM_OneEventAtATime/idle:1", "callback_ns", Unit::nanoseconds},
       Source{"BM_OneEventAtATime/idle:1", "write_ns", Unit::nanoseconds},
       Kind::timeRatio,
       std::nullopt},
      {"Command path throughput, 2,000 context and spell lines",
       {"BM_CommandStream", "helper_ms", Unit::milliseconds},
       Source{"BM_CommandStream", "echo_ms", Unit::milliseconds},
       Kind::throughputRatio,
       0.5},
      {"- CPU time per stream, helper vs echo (all threads, kernel included)",
       {"BM_CommandStream", "helper_cpu_ms", Unit::milliseconds},
       Source{"BM_CommandStream", "echo_cpu_ms", Unit::milliseconds},
       Kind::timeRatio,
       std::nullopt},
      {"- floor with a thread hand-off (hand-off echo vs echo)",
       {"BM_CommandStream", "handoff_ms", Unit::milliseconds},
       Source{"BM_CommandStream", "echo_ms", Unit::milliseconds},
       Kind::throughputRatio,
       std::nullopt},
      {"- floor with the helper's two queues and one output lock (two-writer echo vs echo)",
       {"BM_CommandStream", "two_queues_ms", Unit::milliseconds},
       Source{"BM_CommandStream", "echo_ms", Unit::milliseconds},
       Kind::throughputRatio,
       std::nullopt},
      {"- CPU time per stream, two-writer echo vs echo",
       {"BM_CommandStream", "two_queues_cpu_ms", Unit::milliseconds},
       Source{"BM_CommandStream", "echo_cpu_ms", Unit::milliseconds},
       Kind::timeRatio,
       std::nullopt},
      {"- the helper's own work for the stream on one thread, in-process (no I/O, no hand-off)",
       time("BM_CommandWorkInProcess"), Source{"BM_CommandStream", "echo_ms", Unit::milliseconds},
       Kind::throughputRatio, std::nullopt},
      {"Command path latency, one context request, median",
       {"BM_ContextRoundTrip", "helper_p50_us", Unit::microseconds},
       Source{"BM_ContextRoundTrip", "echo_p50_us", Unit::microseconds},
       Kind::timeRatio,
       2.0},
      {"Command path latency, one context request, 99th percentile",
       {"BM_ContextRoundTrip", "helper_p99_us", Unit::microseconds},
       Source{"BM_ContextRoundTrip", "echo_p99_us", Unit::microseconds},
       Kind::timeRatio,
       3.0},
      {"- floor with a thread hand-off, median (hand-off echo vs echo)",
       {"BM_ContextRoundTrip", "handoff_p50_us", Unit::microseconds},
       Source{"BM_ContextRoundTrip", "echo_p50_us", Unit::microseconds},
       Kind::timeRatio,
       std::nullopt},
      {"Spelling, 1,000 en_US words, half misspelled (words per second)", time("BM_KnownWords"),
       time("BM_NuspellDirect"), Kind::throughputRatio, 0.9},
      {"- nuspell plus the language read and lower-casing every request needs",
       time("BM_NuspellWithRequiredSteps"), time("BM_NuspellDirect"), Kind::throughputRatio,
       std::nullopt},
      {"clip, 10 MB field vs 10 KB, caret in the middle", time("BM_Clip/10485760"),
       time("BM_Clip/10240"), Kind::timeRatio, 1.5},
      {"aroundCaret, 10 MB field vs 10 KB, caret in the middle", time("BM_AroundCaret/10485760"),
       time("BM_AroundCaret/10240"), Kind::timeRatio, 1.5},
      {"Watch tick (full sample), 1 MB field, span in the middle, vs memcmp of the field",
       time("BM_WatchSample"), time("BM_MemcmpField"), Kind::timeRatio, 4.0},
      {"Start-up, exec to \"ready\" (median of 50 runs)",
       {"BM_StartUp", "helper_ms", Unit::milliseconds},
       Source{"BM_StartUp", "baseline_ms", Unit::milliseconds},
       Kind::difference,
       3e-3},
      {"X11: a key posted through XTEST to its \"kd\" line, against a bare XInput2 listener "
       "(median of 500)",
       {"BM_X11KeyToReport", "helper_us", Unit::microseconds},
       Source{"BM_X11KeyToReport", "baseline_us", Unit::microseconds},
       Kind::timeRatio,
       1.5},
      {"Linux: \"context\" on a focused GTK 3 entry, against the bare X and libatspi calls of "
       "the same snapshot",
       time("BM_Context_Gtk3Entry_Helper"), time("BM_Context_Gtk3Entry_Baseline"), Kind::timeRatio,
       1.3},
      {"- same, on a focused 1 MiB GTK 3 text view", time("BM_Context_TextView1MiB_Helper"),
       time("BM_Context_TextView1MiB_Baseline"), Kind::timeRatio, 1.3},
      {"Linux: \"paste\" to the text in a GTK 3 entry", time("BM_Paste_TextLands"), std::nullopt,
       Kind::amount, std::nullopt},
      {"- \"paste\" then \"enter\" to the activation with the text, against a lone \"enter\" "
       "(the held Return)",
       time("BM_PasteThenEnter_ActivatesWithText"), time("BM_Enter_Activates"), Kind::difference,
       std::nullopt},
      {"Resident memory after \"ready\"",
       {"BM_ResidentMemory", "ready_mib", Unit::mebibytes},
       Source{"BM_ResidentMemory", "baseline_mib", Unit::mebibytes},
       Kind::amount,
       10.0},
      {"Resident memory after the first en_US spell request",
       {"BM_ResidentMemory", "spell_mib", Unit::mebibytes},
       std::nullopt,
       Kind::amount,
       std::nullopt},
  };
  return all;
}

double scale(Unit unit) {
  switch (unit) {
    case Unit::nanoseconds:
      return 1e-9;
    case Unit::microseconds:
      return 1e-6;
    case Unit::milliseconds:
      return 1e-3;
    case Unit::seconds:
    case Unit::mebibytes:
      break;
  }
  return 1.0;
}

Unit timeUnit(const std::string& name) {
  static const std::map<std::string, Unit> units = {{"ns", Unit::nanoseconds},
                                                    {"us", Unit::microseconds},
                                                    {"ms", Unit::milliseconds},
                                                    {"s", Unit::seconds}};
  return units.at(name);
}

// The median aggregates of every run, by run name.
std::map<std::string, json> medians(const std::vector<std::string>& files) {
  std::map<std::string, json> found;
  for (const std::string& path : files) {
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Google Benchmark writes the coefficient of variation of a counter that
    // is always 0 as a bare NaN, which is no JSON; no median is one.
    text = std::regex_replace(text, std::regex(R"(: -?NaN\b)"), ": null");
    const json results = json::parse(text);
    for (const json& entry : results.at("benchmarks")) {
      if (entry.value("aggregate_name", "") == "median") found[entry.at("run_name")] = entry;
    }
  }
  return found;
}

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The value in seconds, or in MiB; kMissing when the run has none.
double valueOf(const std::map<std::string, json>& runs, const Source& source) {
  for (const auto& [name, entry] : runs) {
    if (name.rfind(source.run, 0) != 0) continue;
    if (entry.value("error_occurred", false)) return kMissing;
    if (source.field == "time") {
      return entry.at("real_time").get<double>() * scale(timeUnit(entry.at("time_unit")));
    }
    if (!entry.contains(source.field)) return kMissing;
    return entry[source.field].get<double>() * scale(source.unit);
  }
  return kMissing;
}

std::string formatted(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string shown(double value, Unit unit) {
  if (unit == Unit::mebibytes) return formatted(value, "%.1f MiB");
  if (value < 1e-6) return formatted(value * 1e9, "%.0f ns");
  if (value < 1e-3) return formatted(value * 1e6, "%.2f us");
  if (value < 1.0) return formatted(value * 1e3, "%.2f ms");
  return formatted(value, "%.2f s");
}

struct Row {
  std::string comparison;
  std::string goal;
  std::string result;
};

Row compare(const Figure& figure, double ours, double baseline) {
  Row row;
  bool pass = true;
  const Unit unit = figure.ours.unit;
  switch (figure.kind) {
    case Kind::timeRatio: {
      const double ratio = ours / baseline;
      row.comparison = formatted(ratio, "%.2fx");
      if (figure.goal) row.goal = formatted(*figure.goal, "<= %.1fx");
      pass = !figure.goal || ratio <= *figure.goal;
      break;
    }
    case Kind::throughputRatio: {
      const double ratio = baseline / ours;
      row.comparison = formatted(ratio, "%.2fx");
      if (figure.goal) row.goal = formatted(*figure.goal, ">= %.1fx");
      pass = !figure.goal || ratio >= *figure.goal;
      break;
    }
    case Kind::difference:
      row.comparison = "+" + shown(ours - baseline, unit);
      if (figure.goal) row.goal = "<= +" + shown(*figure.goal, unit);
      pass = !figure.goal || ours - baseline <= *figure.goal;
      break;
    case Kind::amount:
      if (figure.goal) row.goal = "< " + shown(*figure.goal, unit);
      pass = !figure.goal || ours < *figure.goal;
      break;
  }
  row.result = !figure.goal ? "reported" : pass ? "pass" : "MISS";
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, json> runs = medians(std::vector<std::string>(argv + 1, argv + argc));
  bool complete = true;
  std::cout << "| Figure | Ours | Baseline | Ratio | Goal | Result |\n"
            << "|---|---|---|---|---|---|\n";
  for (const Figure& figure : figures()) {
    const double ours = valueOf(runs, figure.ours);
    const double baseline = figure.baseline ? valueOf(runs, *figure.baseline) : 0;
    if (std::isnan(ours) || std::isnan(baseline)) {
      std::cout << "| " << figure.name << " | no result | | | | MISS |\n";
      complete = false;
      continue;
    }
    const Row row = compare(figure, ours, baseline);
    const Unit unit = figure.ours.unit;
    const std::string baselineShown = figure.baseline ? shown(baseline, unit) : "";
    std::cout << "| " << figure.name << " | " << shown(ours, unit) << " | " << baselineShown
              << " | " << row.comparison << " | " << row.goal << " | " << row.result << " |\n";
  }
  return complete ? 0 : 1;
}
