#include "platform/testdesktop/control_session.h"

#include <string>
#include <thread>

#include "platform/testdesktop/call_log.h"
#include "platform/testdesktop/control_channel.h"
#include "platform/testdesktop/requests.h"

namespace platform::testdesktop {
namespace {

void serveRequests() {
  std::string line;
  while (readControlLine(line)) writeControlLine(replyText(replyTo(line, Stage::running)));
}

}  // namespace

SetupEnd beginSetup() {
  if (!controlChannelPresent()) return SetupEnd::noController;
  keepCallLogs(true);
  std::string line;
  while (readControlLine(line)) {
    if (isStartRequest(line)) return SetupEnd::started;
    writeControlLine(replyText(replyTo(line, Stage::setup)));
  }
  return SetupEnd::channelClosed;
}

void endSetup(SetupEnd end) {
  if (end != SetupEnd::started) return;
  writeControlLine(replyText(Json{{"ok", true}}));
  std::thread(serveRequests).detach();
}

}  // namespace platform::testdesktop
