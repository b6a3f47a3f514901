#include "watch/learn_report.h"

#include "app/output.h"
#include "platform/json.h"
#include "platform/text_encoding.h"

std::string learnReport(std::u16string_view inserted, std::u16string_view latest) {
  platform::Json report = platform::Json::object();
  report["before"] = platform::utf16ToUtf8(inserted);
  report["after"] = platform::utf16ToUtf8(latest);
  return "learn " + json(report);
}
