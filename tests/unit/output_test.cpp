#include "app/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>
#ifndef __linux__
#include <mach/mach.h>
#include <pthread.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/standard_streams.h"

namespace {

using platform::Json;

TEST(Json, WritesCompactJsonOrNull) {
  struct Case {
    const char* name;
    Json value;
    std::string expected;
  };
  const Case cases[] = {
      {"emptyMap", Json::object(), "{}"},
      {"emptyList", Json::array(), "[]"},
      {"booleans", Json::array({true, false}), "[true,false]"},
      {"lineFeedEscaped", Json{{"after", "a\nb"}}, R"({"after":"a\nb"})"},
      {"quotesEscaped", Json{{"t", "say \"hi\""}}, R"({"t":"say \"hi\""})"},
      {"membersKeepOrder", Json{{"b", 1}, {"a", 2}}, R"({"b":1,"a":2})"},
      {"nonAsciiAsUtf8", Json{{"t", "caf\xc3\xa9"}}, "{\"t\":\"caf\xc3\xa9\"}"},
      {"invalidUtf8", Json{{"t", "\xff"}}, "null"},
      {"invalidUtf8Nested", Json::array({Json::array({"ok", "\xc3"})}), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(json(c.value), c.expected) << c.name;
}

// How the parent hands standard output over: a pipe, in blocking mode or not,
// holding its default size or less.
struct OutputPipe {
  const char* name;
  bool nonBlocking = false;
  // 0: the system's default. Only Linux can size a pipe; macOS keeps its
  // default of a few pages, still far less than the writers below send.
  int capacity = 0;
};

void PrintTo(const OutputPipe& pipe, std::ostream* out) {
  *out << pipe.name;
}

// Standard output redirected into a pipe for the life of a test.
class CapturedOutput {
 public:
  explicit CapturedOutput(const OutputPipe& kind = {"blocking"}) {
    saved_ = dup(STDOUT_FILENO);
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
#ifdef F_SETPIPE_SZ
    if (kind.capacity > 0) {
      EXPECT_EQ(fcntl(ends[1], F_SETPIPE_SZ, kind.capacity), kind.capacity);
    }
#endif
    if (kind.nonBlocking) {
      EXPECT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    }
    readEnd_ = ends[0];
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
  }
  ~CapturedOutput() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(readEnd_);
  }
  // Restores standard output so the reader sees the end of the stream.
  void finish() {
    dup2(saved_, STDOUT_FILENO);
  }
  int readEnd() const {
    return readEnd_;
  }

 private:
  int saved_ = -1;
  int readEnd_ = -1;
};

class Emit : public testing::TestWithParam<OutputPipe> {};

TEST_P(Emit, ConcurrentLinesThroughASlowReaderStayWholeAndAllArrive) {
  constexpr int kThreads = 8;
  constexpr int kLinesPerThread = 200;
  // Some lines are longer than the pipe's atomic write size.
  auto lineOf = [](int thread, int index) {
    const std::size_t length = (index % 5 == 0) ? 9000 : 10 + index % 50;
    return "t" + std::to_string(thread) + " " + std::to_string(index) + " " +
           std::string(length, static_cast<char>('a' + thread));
  };

  CapturedOutput output(GetParam());
  // Short lines then share the output lock and rely on the pipe to keep them
  // whole; the long ones must still keep everyone else out.
  ASSERT_EQ(platform::wholeOutputWriteLimit(), static_cast<std::size_t>(PIPE_BUF));
  std::string received;
  std::thread reader([&] {
    char chunk[7];  // small reads keep the pipe full and the writers waiting
    ssize_t got;
    while ((got = read(output.readEnd(), chunk, sizeof chunk)) > 0) received.append(chunk, got);
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t, &lineOf] {
      for (int i = 0; i < kLinesPerThread; ++i) emit(lineOf(t, i));
    });
  }
  for (auto& writer : writers) writer.join();
  output.finish();
  reader.join();

  std::map<std::string, int> seen;
  std::vector<int> nextIndex(kThreads, 0);
  std::size_t start = 0;
  for (std::size_t end; (end = received.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = received.substr(start, end - start);
    const int thread = std::stoi(line.substr(1));
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, kThreads);
    // Lines of one thread keep their order, and each is exactly as written.
    ASSERT_EQ(line, lineOf(thread, nextIndex[thread])) << "line " << seen.size();
    ++nextIndex[thread];
    ++seen[line];
  }
  EXPECT_EQ(start, received.size()) << "output ends inside a line";
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(nextIndex[t], kLinesPerThread) << "thread " << t;
}

// A non-blocking pipe of one page, read 7 bytes at a time, refuses most
// writes: each must wait for room rather than give up on the rest of its line.
INSTANTIATE_TEST_SUITE_P(OutputPipe, Emit,
                         testing::Values(OutputPipe{"blocking"},
                                         OutputPipe{"nonBlockingOnePage", true, 4096}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the thread sleeps in the kernel: blocked in a write or waiting for
// a lock. A thread is named by its kernel id on Linux, by its Mach thread
// port on macOS.
#ifdef __linux__
using ThreadName = pid_t;

ThreadName currentThread() {
  return gettid();
}

bool asleep(ThreadName thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
  const std::size_t name = text.rfind(')');
  return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
}
#else
using ThreadName = mach_port_t;

ThreadName currentThread() {
  return pthread_mach_thread_np(pthread_self());
}

bool asleep(ThreadName thread) {
  thread_basic_info_data_t info{};
  mach_msg_type_number_t count = THREAD_BASIC_INFO_COUNT;
  return thread_info(thread, THREAD_BASIC_INFO, reinterpret_cast<thread_info_t>(&info), &count) ==
             KERN_SUCCESS &&
         info.run_state == TH_STATE_WAITING;
}
#endif

// Runs emit(line) on a thread of its own and returns once that thread sleeps.
std::thread emitUntilAsleep(std::string line) {
  std::atomic<ThreadName> id{0};
  std::thread thread([&id, line = std::move(line)] {
    id = currentThread();
    emit(line);
  });
  while (id == 0 || !asleep(id)) std::this_thread::yield();
  return thread;
}

// Fills the pipe of writeEnd with short lines until it takes no more, and
// returns them. Lines of two bytes fill a pipe of an even size exactly; a
// byte left over is still too little room for any line the test writes.
std::string fillPipe(int writeEnd) {
  const int flags = fcntl(writeEnd, F_GETFL);
  EXPECT_EQ(fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK), 0);
  std::string filled;
  while (write(writeEnd, "x\n", 2) == 2) filled += "x\n";
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
  EXPECT_EQ(fcntl(writeEnd, F_SETFL, flags), 0);
  return filled;
}

TEST(EmitOrder, ALongLineWaitingForTheLockGoesBeforeLaterShortLines) {
  CapturedOutput output({"onePage", false, 4096});
  ASSERT_EQ(platform::wholeOutputWriteLimit(), static_cast<std::size_t>(PIPE_BUF));
  const std::string filler = fillPipe(STDOUT_FILENO);

  // A short line blocks in its write while it holds the lock shared; a long
  // line then waits to hold it alone; a later short line must wait behind it,
  // or short lines that overlap could keep the long one out for good.
  const std::string longLine = "long " + std::string(10'000, 'l');
  std::thread first = emitUntilAsleep("short 1");
  std::thread waiting = emitUntilAsleep(longLine);
  std::thread later = emitUntilAsleep("short 2");

  const std::string expected = filler + "short 1\n" + longLine + "\nshort 2\n";
  std::string received;
  char chunk[4096];
  while (received.size() < expected.size()) {
    const ssize_t got = read(output.readEnd(), chunk, sizeof chunk);
    ASSERT_GT(got, 0);
    received.append(chunk, static_cast<std::size_t>(got));
  }
  first.join();
  waiting.join();
  later.join();
  output.finish();
  EXPECT_EQ(received, expected);
}

}  // namespace
