#include "platform/testdesktop/call_log.h"

#include <mutex>

#include "platform/testdesktop/request_handlers.h"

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

CallLog axCalls;
CallLog spellCalls;

}  // namespace

void logAxCall(Json entry) {
  axCalls.add(std::move(entry));
}
Json takeAxCalls() {
  return axCalls.take();
}
void logSpellCall(Json entry) {
  spellCalls.add(std::move(entry));
}
Json takeSpellCalls() {
  return spellCalls.take();
}

Json handleAxLog(const Json&) {
  return Json{{"calls", takeAxCalls()}};
}
Json handleSpellLog(const Json&) {
  return Json{{"calls", takeSpellCalls()}};
}

}  // namespace platform::testdesktop
