#include "platform/testdesktop/call_log.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/testdesktop/request_fields.h"
#include "platform/testdesktop/request_handlers.h"

namespace platform::testdesktop {
namespace {

struct AxCall {
  enum class Kind { front, copy, set, timeout } kind;
  std::string element;
  std::string attribute;
  double seconds = 0;
};

struct SpellCall {
  std::string text;
  std::optional<std::string> language;
};

std::atomic<bool> keeping{false};

// The calls of one kind since the last take, as made; turned into JSON only
// when the controller takes them. A deque, since a long session piles up
// many calls between two takes and a vector would move all of them at each
// growth.
template <class Call>
class CallRecords {
 public:
  void add(Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  template <class ToJson>
  Json take(ToJson toJson) {
    std::deque<Call> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(calls_);
    }
    Json calls = Json::array();
    for (const Call& call : taken) calls.push_back(toJson(call));
    return calls;
  }

 private:
  std::mutex mutex_;
  std::deque<Call> calls_;
};

CallRecords<AxCall> axCalls;
CallRecords<SpellCall> spellCalls;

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

Json spellCallJson(const SpellCall& call) {
  return Json{{"text", call.text},
              {"language", call.language ? Json(*call.language) : Json(nullptr)}};
}

}  // namespace

void keepCallLogs(bool keep) {
  keeping.store(keep);
}

// Each checks first, so that a call not recorded costs no copy of its texts.
void logFrontCall() {
  if (keeping.load()) axCalls.add({AxCall::Kind::front, {}, {}});
}
void logCopyCall(std::string_view element, std::string_view attribute) {
  if (keeping.load()) {
    axCalls.add({AxCall::Kind::copy, std::string(element), std::string(attribute)});
  }
}
void logSetCall(std::string_view element, std::string_view attribute) {
  if (keeping.load()) {
    axCalls.add({AxCall::Kind::set, std::string(element), std::string(attribute)});
  }
}
void logTimeoutCall(std::string_view element, double seconds) {
  if (keeping.load()) axCalls.add({AxCall::Kind::timeout, std::string(element), {}, seconds});
}
Json takeAxCalls() {
  return axCalls.take(axCallJson);
}

void logSpellCall(std::string_view text, const std::optional<std::string>& language) {
  if (keeping.load()) spellCalls.add({std::string(text), language});
}
Json takeSpellCalls() {
  return spellCalls.take(spellCallJson);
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
