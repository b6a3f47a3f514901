// Dispatch of control requests to their handlers.
//
// Threads: the main thread during set-up, the control thread afterwards; one
// request at a time.
#pragma once

#include <string_view>

#include "platform/json.h"

namespace platform::testdesktop {

enum class Stage { setup, running };

bool isStartRequest(std::string_view line);
// The reply to one request line: {"ok":true,...} or {"ok":false,"error":...}.
Json replyTo(std::string_view line, Stage stage);
// The reply as one line of compact JSON.
std::string replyText(const Json& reply);

}  // namespace platform::testdesktop
