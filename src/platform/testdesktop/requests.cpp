#include "platform/testdesktop/requests.h"

#include <array>
#include <string>

#include "platform/testdesktop/request_fields.h"
#include "platform/testdesktop/request_handlers.h"

namespace platform::testdesktop {
namespace {

enum class Allowed { setupOnly, anyTime, afterSetup };

struct Operation {
  std::string_view name;
  Allowed allowed;
  Json (*handle)(const Json& request);
};

constexpr std::array kOperations = {
    Operation{"tap", Allowed::setupOnly, handleTap},
    Operation{"clock", Allowed::setupOnly, handleClock},
    Operation{"calllogs", Allowed::setupOnly, handleCallLogs},
    Operation{"front", Allowed::anyTime, handleFront},
    Operation{"window", Allowed::anyTime, handleWindow},
    Operation{"focus", Allowed::anyTime, handleFocus},
    Operation{"element", Allowed::anyTime, handleElement},
    Operation{"error", Allowed::anyTime, handleError},
    Operation{"spell", Allowed::anyTime, handleSpell},
    Operation{"key", Allowed::afterSetup, handleKey},
    Operation{"flags", Allowed::afterSetup, handleFlags},
    Operation{"button", Allowed::afterSetup, handleButton},
    Operation{"event", Allowed::afterSetup, handleEvent},
    Operation{"disable", Allowed::afterSetup, handleDisable},
    Operation{"keystate", Allowed::afterSetup, handleKeyState},
    Operation{"modstate", Allowed::afterSetup, handleModState},
    Operation{"delivered", Allowed::afterSetup, handleDelivered},
    Operation{"posted", Allowed::afterSetup, handlePosted},
    Operation{"axlog", Allowed::afterSetup, handleAxLog},
    Operation{"live", Allowed::afterSetup, handleLive},
    Operation{"spelllog", Allowed::afterSetup, handleSpellLog},
    Operation{"advance", Allowed::afterSetup, handleAdvance},
    Operation{"idle", Allowed::afterSetup, handleIdle},
    Operation{"wall", Allowed::afterSetup, handleWall},
};

Json failure(const std::string& message) {
  return Json{{"ok", false}, {"error", message}};
}

std::optional<std::string> opOf(const Json& request) {
  if (!request.is_object()) return std::nullopt;
  const auto op = request.find("op");
  if (op == request.end() || !op->is_string()) return std::nullopt;
  return op->get<std::string>();
}

}  // namespace

bool isStartRequest(std::string_view line) {
  const auto request = parseJsonDocument(line);
  return request && opOf(*request) == "start";
}

Json replyTo(std::string_view line, Stage stage) {
  const auto request = parseJsonDocument(line);
  if (!request) return failure("not a JSON object");
  const auto op = opOf(*request);
  if (!op) return failure("no \"op\" string");
  if (*op == "start") return failure("set-up has already ended");
  for (const Operation& operation : kOperations) {
    if (operation.name != *op) continue;
    if (stage == Stage::setup && operation.allowed == Allowed::afterSetup) {
      return failure(*op + " is not a set-up request");
    }
    if (stage == Stage::running && operation.allowed == Allowed::setupOnly) {
      return failure(*op + " is taken during set-up only");
    }
    try {
      Json reply{{"ok", true}};
      reply.update(operation.handle(*request));
      return reply;
    } catch (const BadRequest& error) {
      return failure(*op + ": " + error.what());
    }
  }
  return failure("unknown op " + *op);
}

std::string replyText(const Json& reply) {
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform::testdesktop
