// Load on the test desktop: thousands of commands sent without waiting while
// input events arrive and the parent's end of the output pipe is full, and a
// single line of 100 MB. Every reply must come, whole and in its kind's
// order, memory must stay bounded, and the helper must exit with status 0
// after its last reply. Nothing here waits on the wall clock.
//
// Threads: the test thread writes commands and drives the desktop; in the
// first test a second thread reads standard output. The two touch disjoint
// parts of the HelperProcess (its output side and its input and control
// side).
#include <gtest/gtest.h>
#include <unistd.h>
#ifndef __linux__
#include <libproc.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "flag_bits.h"
#include "helper_process.h"

namespace {

using platform::Json;

// Which sanitizer the build carries, if any: AddressSanitizer keeps freed
// memory in quarantine, ThreadSanitizer shadows all of it and runs many
// times slower, so their bounds are looser.
enum class Build { plain, address, thread };
#if defined(__SANITIZE_THREAD__)
constexpr Build kBuild = Build::thread;
#elif defined(__SANITIZE_ADDRESS__)
constexpr Build kBuild = Build::address;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr Build kBuild = Build::thread;
#elif __has_feature(address_sanitizer)
constexpr Build kBuild = Build::address;
#else
constexpr Build kBuild = Build::plain;
#endif
#else
constexpr Build kBuild = Build::plain;
#endif

// What the system tells of a process's memory, in bytes: the peak so far and
// the amount now. On Linux the resident set ("VmHWM" and "VmRSS" of /proc).
// macOS keeps no peak of another process's resident set, but one of its
// physical footprint (the memory it has dirtied), so there both figures are
// footprints (proc_pid_rusage).
struct Memory {
  std::int64_t peak = 0;
  std::int64_t now = 0;
};

#ifdef __linux__
Memory memoryOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  Memory memory;
  int found = 0;
  const auto take = [&](const std::string& line, std::string_view name, std::int64_t& figure) {
    if (!line.starts_with(name)) return;
    figure = std::stoll(line.substr(name.size())) * 1024;
    ++found;
  };
  for (std::string line; std::getline(status, line);) {
    take(line, "VmHWM:", memory.peak);
    take(line, "VmRSS:", memory.now);
  }
  if (found != 2) ADD_FAILURE() << "no memory figures for process " << pid;
  return memory;
}

// The file that a descriptor of the process is open on.
std::string openFileOf(pid_t pid, int fd) {
  std::error_code error;
  const auto path = std::filesystem::read_symlink(
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
  return path.string();
}
#else
Memory memoryOf(pid_t pid) {
  rusage_info_v4 usage{};
  if (proc_pid_rusage(pid, RUSAGE_INFO_V4, reinterpret_cast<rusage_info_t*>(&usage)) != 0) {
    ADD_FAILURE() << "no memory figures for process " << pid;
    return {};
  }
  return {static_cast<std::int64_t>(usage.ri_lifetime_max_phys_footprint),
          static_cast<std::int64_t>(usage.ri_phys_footprint)};
}

std::string openFileOf(pid_t pid, int fd) {
  vnode_fdinfowithpath info{};
  const int size = static_cast<int>(sizeof info);
  if (proc_pidfdinfo(pid, fd, PROC_PIDFDVNODEPATHINFO, &info, size) != size) return {};
  return info.pvip.vip_path;
}
#endif

std::int64_t peakMemory(pid_t pid) {
  return memoryOf(pid).peak;
}

constexpr std::int64_t kMiB = 1024 * 1024;

// A field of about 2400 units with quotes, line breaks, combining marks and
// emoji: every context reply carries the full 1200 units of field text.
std::string longFieldText() {
  std::string text;
  while (text.size() < 3000) text += "Dear \"team\",\nna\u00efve cafe\u0301 \U0001F600 \\ ";
  return text;
}

std::vector<Json> worldSetup(const std::string& fieldText, Json selection) {
  return {
      {{"op", "clock"}, {"mode", "virtual"}},
      {{"op", "front"},
       {"app", {{"pid", 100}, {"name", "Notes"}, {"bundle_id", "com.example.notes"}}}},
      {{"op", "window"}, {"title", "Draft \"one\""}},
      {{"op", "element"}, {"id", "e1"}, {"value", fieldText}, {"selection", selection}},
      {{"op", "focus"}, {"element", "e1"}},
      {{"op", "spell"}, {"languages", {"en", "de"}}, {"known", {{"en", {"color", "naive"}}}}},
  };
}

// What the reader thread saw, line by line, checked as it arrives.
struct Transcript {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> spellIds;
  std::vector<std::string> contextIds;
  std::vector<std::string> inputLines;  // kd, ku, fl, md, mu, mods
  std::vector<std::string> malformed;
  std::size_t lines = 0;
  bool ended = false;
};

bool isNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The line's fields between single spaces; an empty field stands for a
// doubled space.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  for (std::size_t start = 0;;) {
    const std::size_t end = line.find(' ', start);
    result.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) return result;
    start = end + 1;
  }
}

// "kd" and "fl" with two decimal numbers, "ku", "md", "mu" and "mods" with one.
bool isInputReport(std::string_view line) {
  const std::vector<std::string_view> parts = fields(line);
  if (!std::all_of(parts.begin() + 1, parts.end(), isNumber)) return false;
  const std::size_t numbers = parts.size() - 1;
  if (parts[0] == "kd" || parts[0] == "fl") return numbers == 2;
  return (parts[0] == "ku" || parts[0] == "md" || parts[0] == "mu" || parts[0] == "mods") &&
         numbers == 1;
}

struct Reply {
  std::string_view kind;  // "spell" or "context"
  std::string_view id;
  std::string_view payload;
};

// A reply line: its kind, an id without spaces, and a payload that is not empty.
std::optional<Reply> parseReply(std::string_view line) {
  const std::size_t afterKind = line.find(' ');
  if (afterKind == std::string_view::npos) return std::nullopt;
  const std::string_view kind = line.substr(0, afterKind);
  if (kind != "spell" && kind != "context") return std::nullopt;
  const std::size_t afterId = line.find(' ', afterKind + 1);
  if (afterId == std::string_view::npos || afterId == afterKind + 1) return std::nullopt;
  const std::string_view id = line.substr(afterKind + 1, afterId - afterKind - 1);
  if (id.find_first_of("\t\v\f\r") != std::string_view::npos) return std::nullopt;
  const std::string_view payload = line.substr(afterId + 1);
  if (payload.empty()) return std::nullopt;
  return Reply{kind, id, payload};
}

// Checks one line of output against the message formats and records it.
void record(Transcript& transcript, const std::string& line,
            const std::vector<std::size_t>& spellWordCounts) {
  std::lock_guard lock(transcript.mutex);
  if (transcript.lines++ == 0) {
    if (line != "ready") transcript.malformed.push_back(line);
  } else if (isInputReport(line)) {
    transcript.inputLines.push_back(line);
  } else if (const std::optional<Reply> reply = parseReply(line)) {
    const Json payload = Json::parse(reply->payload, nullptr, false);
    if (reply->kind == "spell") {
      const std::size_t index = transcript.spellIds.size();
      const bool wellFormed = payload.is_array() && index < spellWordCounts.size() &&
                              payload.size() == spellWordCounts[index] &&
                              std::all_of(payload.begin(), payload.end(),
                                          [](const Json& known) { return known.is_boolean(); });
      if (!wellFormed) transcript.malformed.push_back(line);
      transcript.spellIds.emplace_back(reply->id);
    } else {
      const bool wellFormed = payload.is_object() && payload.contains("app") &&
                              payload.contains("window_title") && payload.contains("field") &&
                              payload["field"].value("before", "").size() > 0 &&
                              payload["field"].value("selected", "").size() > 0 &&
                              payload["field"].value("after", "").size() > 0;
      if (!wellFormed) transcript.malformed.push_back(line);
      transcript.contextIds.emplace_back(reply->id);
    }
  } else {
    transcript.malformed.push_back(line);
  }
  transcript.changed.notify_all();
}

// The commands of the mixed test, drawn from a fixed seed, with the replies
// and keystrokes they must produce.
struct CommandPlan {
  std::vector<std::string> lines;
  std::vector<std::string> spellIds;
  std::vector<std::size_t> spellWordCounts;
  std::vector<std::string> contextIds;
  std::vector<std::string> postedLines;  // the keystrokes of paste and enter, as reported
};

CommandPlan planCommands(int count) {
  std::mt19937 random(20240611);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const std::vector<std::string> dropped = {
      "paste ",           "Paste",       "context x", "context 99999999999999999999",
      "spell 1",          "spell 1 []",  "watch []",  "watch {\"text\":1}",
      "\xff\xfe garbage", "unwatch now", "",
  };
  CommandPlan plan;
  for (int index = 0; index < count; ++index) {
    const int roll = below(100);
    if (roll < 35) {
      const std::string id = std::to_string(index);
      plan.lines.push_back("context " + id);
      plan.contextIds.push_back(id);
    } else if (roll < 70) {
      const std::string id = "s" + std::to_string(index);
      Json words = Json::array();
      for (int word = below(6); word > 0; --word)
        words.push_back(word % 2 ? "color" : "Na\u00efve x");
      plan.lines.push_back("spell " + id + " " +
                           Json{{"words", words}, {"langs", {"en", "fr"}}}.dump());
      plan.spellIds.push_back(id);
      plan.spellWordCounts.push_back(words.size());
    } else if (roll < 76) {
      plan.lines.push_back("paste");
      plan.postedLines.insert(plan.postedLines.end(), {"kd 9 1048576", "ku 9"});
    } else if (roll < 80) {
      plan.lines.push_back("enter");
      plan.postedLines.insert(plan.postedLines.end(), {"kd 36 0", "ku 36"});
    } else if (roll < 85) {
      plan.lines.push_back(below(2) ? R"(swallow [{"mods":1048576,"keys":[12]},{"buttons":[4]}])"
                                    : "swallow []");
    } else if (roll < 90) {
      plan.lines.push_back(below(2) ? R"(watch {"text":"na\u00efve"})" : "unwatch");
    } else {
      plan.lines.push_back(dropped[below(static_cast<int>(dropped.size()))]);
    }
  }
  return plan;
}

bool isPostedKeystroke(const std::string& line) {
  return line.starts_with("kd 9 ") || line == "ku 9" || line.starts_with("kd 36 ") ||
         line == "ku 36";
}

TEST(Stress, MixedCommandsWhileInputArrivesAndOutputIsFull) {
  constexpr int kCommands = 4000;
  const CommandPlan plan = planCommands(kCommands);
  HelperProcess helper({.setup = worldSetup(longFieldText(), {1000, 700})});
  helper.idle();
  const std::int64_t baseline = peakMemory(helper.pid());
  // Whatever a library might write to standard error goes nowhere.
  EXPECT_EQ(openFileOf(helper.pid(), STDERR_FILENO), "/dev/null");

  // The first half goes out before anyone reads: the replies overfill the
  // pipe and every writer blocks, the event tap included.
  std::string firstHalf;
  for (int index = 0; index < kCommands / 2; ++index) firstHalf += plan.lines[index] + "\n";
  helper.send(firstHalf);

  Transcript transcript;
  std::thread reader([&] {
    while (const auto line = helper.nextLine(std::chrono::seconds(60))) {
      record(transcript, *line, plan.spellWordCounts);
    }
    std::lock_guard lock(transcript.mutex);
    transcript.ended = true;
    transcript.changed.notify_all();
  });

  // The second half in small batches, with user input between them.
  std::mt19937 random(7);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::vector<std::string> userLines;
  const auto event = [&](const Json& request, std::string line) {
    const Json reply = helper.control(request);
    EXPECT_EQ(reply.value("ok", false), true) << request.dump() << " -> " << reply.dump();
    userLines.push_back(std::move(line));
  };
  for (int index = kCommands / 2; index < kCommands; index += 10) {
    std::string batch;
    for (int line = index; line < std::min(index + 10, kCommands); ++line) {
      batch += plan.lines[line] + "\n";
    }
    helper.send(batch);
    const int key = std::vector<int>{0, 1, 12, 13, 49}[below(5)];
    const std::uint64_t flags = below(2) ? kCommand : kShift;
    switch (below(5)) {
      case 0:
      case 1:
        event({{"op", "key"}, {"down", true}, {"code", key}, {"flags", flags}},
              "kd " + std::to_string(key) + " " + std::to_string(flags));
        event({{"op", "key"}, {"down", false}, {"code", key}, {"flags", flags}},
              "ku " + std::to_string(key));
        break;
      case 2:
        event({{"op", "flags"}, {"code", 55}, {"flags", flags}}, "fl 55 " + std::to_string(flags));
        break;
      case 3:
        event({{"op", "button"}, {"down", true}, {"button", 4}}, "md 4");
        event({{"op", "button"}, {"down", false}, {"button", 4}}, "mu 4");
        break;
      default:
        event({{"op", "disable"}, {"why", "timeout"}}, "mods");
        break;
    }
    // Now and then time moves on: delayed watch starts and ticks run too.
    if (index % 300 == 0) helper.advance(0.5);
  }

  {
    std::unique_lock lock(transcript.mutex);
    const bool complete = transcript.changed.wait_for(lock, std::chrono::seconds(120), [&] {
      return transcript.ended || (transcript.spellIds.size() >= plan.spellIds.size() &&
                                  transcript.contextIds.size() >= plan.contextIds.size());
    });
    EXPECT_TRUE(complete) << "replies still missing";
  }
  const std::int64_t growth = peakMemory(helper.pid()) - baseline;
  helper.closeStdin();
  EXPECT_EQ(helper.waitExit(), 0);
  reader.join();

  EXPECT_EQ(transcript.malformed, std::vector<std::string>{});
  EXPECT_EQ(transcript.spellIds, plan.spellIds);
  EXPECT_EQ(transcript.contextIds, plan.contextIds);
  std::vector<std::string> posted;
  std::vector<std::string> user;
  for (const std::string& line : transcript.inputLines) {
    (isPostedKeystroke(line) ? posted : user).push_back(line.starts_with("mods ") ? "mods" : line);
  }
  EXPECT_EQ(posted, plan.postedLines);
  EXPECT_EQ(user, userLines);
  EXPECT_EQ(helper.stderrBytes(), "");
  EXPECT_LT(growth, (kBuild == Build::plain ? 64 : 512) * kMiB)
      << "peak memory grew by " << growth / kMiB << " MiB";
}

TEST(Stress, LineOf100MegabytesIsHandled) {
  HelperProcess helper({.setup = worldSetup("Hello there", {5, 0})});
  ASSERT_EQ(helper.nextLine(), "ready");
  helper.idle();
  const std::int64_t baseline = peakMemory(helper.pid());
  const std::int64_t residentBefore = memoryOf(helper.pid()).now;

  // A "watch" whose text is 100 MB of JSON string, mixed ASCII and not.
  // Under ThreadSanitizer, which looks for races rather than for faults of
  // size, 8 MB take the same paths in a tenth of the time.
  const std::string piece = "na\u00efve caf\u00e9 \U0001F600 ";
  std::string line = R"(watch {"text":")";
  const std::size_t size = (kBuild == Build::thread ? 8 : 100) * kMiB;
  line.reserve(size + piece.size() + 4);
  while (line.size() < size) line += piece;
  line += "\"}";
  helper.sendLine(line);
  helper.sendLine("context 7");
  helper.idle();
  // The delayed start looks for the text in the field and finds nothing.
  helper.advance(0.3);
  helper.sendLine("context 8");
  helper.idle();
  const std::int64_t growth = peakMemory(helper.pid()) - baseline;
  const std::int64_t residentAfter = memoryOf(helper.pid()).now;
  line = std::string();

  const auto lines = helper.takeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("context 7 {")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("context 8 {")) << lines[1];
  helper.closeStdin();
  EXPECT_EQ(helper.waitExit(), 0);
  EXPECT_EQ(helper.remainingOutput(), "");
  // The line is held as bytes, as checked UTF-8 and as UTF-16 text while
  // it is handled; that is a few times its size, never more.
  const std::size_t bound = kBuild == Build::plain ? 8 : kBuild == Build::address ? 16 : 64;
  EXPECT_LT(growth, static_cast<std::int64_t>(bound * size))
      << "peak memory grew by " << growth / kMiB << " MiB";
  // Once it has been handled, the line's memory goes back: one burst must not
  // stay with the process for the rest of its life. (The sanitizers keep
  // freed memory for their own checks.)
  if (kBuild == Build::plain) {
    EXPECT_LT(residentAfter - residentBefore, 16 * kMiB)
        << "resident memory stayed " << (residentAfter - residentBefore) / kMiB
        << " MiB above what it was before the line";
  }
}

}  // namespace
