#include "platform/testdesktop/call_log.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/testdesktop/request_handlers.h"
#include "platform/text_encoding.h"

namespace platform::testdesktop {
namespace {

struct CallLog {
  std::mutex mutex;
  Json entries = Json::array();

  void add(Json entry) {
    std::lock_guard lock(mutex);
    entries.push_back(std::move(entry));
  }

  Json take() {
    std::lock_guard lock(mutex);
    return std::exchange(entries, Json::array());
  }
};

struct SpellCall {
  std::u16string text;
  std::optional<std::string> language;
};

CallLog axCalls;
std::mutex spellCallsMutex;
std::vector<SpellCall> spellCalls;
std::atomic<bool> keeping{false};

}  // namespace

void keepCallLogs() {
  keeping.store(true);
}
bool callLogsKept() {
  return keeping.load();
}

void logAxCall(Json entry) {
  if (callLogsKept()) axCalls.add(std::move(entry));
}
Json takeAxCalls() {
  return axCalls.take();
}
void logSpellCall(std::u16string_view text, const std::optional<std::string>& language) {
  if (!callLogsKept()) return;
  std::lock_guard lock(spellCallsMutex);
  spellCalls.push_back({std::u16string(text), language});
}
Json takeSpellCalls() {
  std::vector<SpellCall> taken;
  {
    std::lock_guard lock(spellCallsMutex);
    taken.swap(spellCalls);
  }
  Json calls = Json::array();
  for (const SpellCall& call : taken) {
    calls.push_back(Json{{"text", utf16ToUtf8(call.text)},
                         {"language", call.language ? Json(*call.language) : Json(nullptr)}});
  }
  return calls;
}

Json handleAxLog(const Json&) {
  return Json{{"calls", takeAxCalls()}};
}
Json handleSpellLog(const Json&) {
  return Json{{"calls", takeSpellCalls()}};
}

}  // namespace platform::testdesktop
