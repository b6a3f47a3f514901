#include "ax/context_request.h"

#include "app/output.h"
#include "ax/screen_context.h"

void answerContextRequest(const std::string& id) {
  emit("context " + id + " " + json(screenContext()));
}
