// Starting a watch: at command time, then 0.3 s later on the monotonic clock,
// once the application has had time to show the inserted text.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/constants.h"
#include "app/work_queues.h"
#include "ax/focused_element.h"
#include "platform/accessibility.h"
#include "platform/clock.h"
#include "platform/queues.h"
#include "platform/workspace.h"
#include "watch/span_text.h"
#include "watch/watch.h"
#include "watch/watch_state.h"

namespace {

bool isSecure(const platform::AxObject* element) {
  const platform::AxRef subrole = attribute(element, "AXSubrole");
  return subrole && platform::axTypeOf(subrole.get()) == platform::AxType::text &&
         platform::axText(subrole.get()) == u"AXSecureTextField";
}

void tick() {
  locked([] { readWatch(Sample::full); });
}

// The delayed start: finds the inserted text in the focused field and starts
// the tick, unless a stop came in since it was scheduled.
void beginWatch(std::int64_t generation, const std::u16string& text) {
  if (generation != watchGeneration) return;
  platform::AxRef element = focusedElement();
  if (!element || isSecure(element.get())) return;
  const std::optional<std::u16string> field = fieldText(element.get());
  if (!field) return;
  const std::optional<platform::MatchRange> found =
      locateInserted(*field, text, caret(element.get()));
  if (!found) return;

  const platform::WallTime now = platform::wallNow();
  watch = Watch{
      .element = std::move(element),
      .original = text,
      .prefix = field->substr(0, found->location),
      .suffix = field->substr(found->location + found->length),
      .last = text,
      .edited = now,
      .reported = text,
      .started = now,
  };
  platform::axSetMessagingTimeout(watch->element.get(), elementMessagingTimeout);
  watchTimer = platform::startRepeatingTimer(watchQueue, watchEvery, tick);
}

}  // namespace

void startWatch(const std::u16string& text) {
  stopWatch(FinalReport::skip);
  if (text.empty()) return;
  const std::optional<platform::RunningApplication> front = platform::frontmostApplication();
  if (!front) return;
  // Asks applications that build their accessibility tree only on demand
  // (Chromium, Electron) to build it now, in time for the delayed start.
  const platform::AxRef application = platform::axCreateApplication(front->processIdentifier);
  if (application) platform::axSetAttributeBool(application.get(), "AXManualAccessibility", true);

  const std::int64_t generation = watchGeneration;
  const auto delay =
      std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(watchDelay));
  platform::asyncAfter(watchQueue, delay,
                       [generation, text] { locked([&] { beginWatch(generation, text); }); });
}
