// Test desktop requests that tests of the accessibility readers build again
// and again.
#pragma once

#include <string>

#include "platform/json.h"

// An "element" request for the element e1 with the given fields.
inline platform::Json element(platform::Json fields) {
  platform::Json message = {{"op", "element"}, {"id", "e1"}};
  message.update(fields);
  return message;
}

// An "error" request: the attribute of the element answers with code.
inline platform::Json fault(std::string id, std::string attribute, int code) {
  return {
      {"op", "error"}, {"id", std::move(id)}, {"attribute", std::move(attribute)}, {"code", code}};
}
