#include "platform/testdesktop/call_log.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/testdesktop/request_fields.h"
#include "platform/testdesktop/request_handlers.h"
#include "platform/text_encoding.h"

namespace platform::testdesktop {
namespace {

struct AxCall {
  enum class Kind { front, copy, set, timeout } kind;
  std::string element;
  std::string attribute;
  double seconds = 0;
};

struct SpellCall {
  std::u16string text;
  std::optional<std::string> language;
};

std::mutex axCallsMutex;
std::deque<AxCall> axCalls;
std::mutex spellCallsMutex;
// A deque, since a long session piles up many calls between two takes and a
// vector would move all of them at each growth.
std::deque<SpellCall> spellCalls;
std::atomic<bool> keeping{false};

}  // namespace

void keepCallLogs(bool keep) {
  keeping.store(keep);
}
bool callLogsKept() {
  return keeping.load();
}

namespace {

void logAxCall(AxCall call) {
  if (!callLogsKept()) return;
  std::lock_guard lock(axCallsMutex);
  axCalls.push_back(std::move(call));
}

Json axCallJson(const AxCall& call) {
  switch (call.kind) {
    case AxCall::Kind::front:
      return Json{{"call", "front"}};
    case AxCall::Kind::copy:
      return Json{{"call", "copy"}, {"element", call.element}, {"attribute", call.attribute}};
    case AxCall::Kind::set:
      return Json{{"call", "set"}, {"element", call.element}, {"attribute", call.attribute}};
    case AxCall::Kind::timeout:
      return Json{{"call", "timeout"}, {"element", call.element}, {"seconds", call.seconds}};
  }
  return Json();
}

}  // namespace

void logFrontCall() {
  logAxCall({AxCall::Kind::front, {}, {}});
}
void logCopyCall(std::string_view element, std::string_view attribute) {
  logAxCall({AxCall::Kind::copy, std::string(element), std::string(attribute)});
}
void logSetCall(std::string_view element, std::string_view attribute) {
  logAxCall({AxCall::Kind::set, std::string(element), std::string(attribute)});
}
void logTimeoutCall(std::string_view element, double seconds) {
  logAxCall({AxCall::Kind::timeout, std::string(element), {}, seconds});
}

Json takeAxCalls() {
  std::deque<AxCall> taken;
  {
    std::lock_guard lock(axCallsMutex);
    taken.swap(axCalls);
  }
  Json calls = Json::array();
  for (const AxCall& call : taken) calls.push_back(axCallJson(call));
  return calls;
}
void logSpellCall(std::u16string_view text, const std::optional<std::string>& language) {
  if (!callLogsKept()) return;
  std::lock_guard lock(spellCallsMutex);
  spellCalls.push_back({std::u16string(text), language});
}
Json takeSpellCalls() {
  std::deque<SpellCall> taken;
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

Json handleCallLogs(const Json& request) {
  keepCallLogs(booleanValue(requiredField(request, "keep"), "keep"));
  return Json::object();
}

Json handleAxLog(const Json&) {
  return Json{{"calls", takeAxCalls()}};
}
Json handleSpellLog(const Json&) {
  return Json{{"calls", takeSpellCalls()}};
}

}  // namespace platform::testdesktop
