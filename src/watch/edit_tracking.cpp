// Sampling the watched field: the user's version of the inserted text is
// whatever lies between the noted prefix and suffix.
#include <optional>
#include <string>
#include <string_view>

#include "app/constants.h"
#include "app/output.h"
#include "ax/focused_element.h"
#include "platform/accessibility.h"
#include "platform/clock.h"
#include "platform/text_equivalence.h"
#include "watch/learn_report.h"
#include "watch/span_text.h"
#include "watch/watch.h"
#include "watch/watch_state.h"

namespace {

// The full sample's reasons to end the watch before the field is read: its
// age, and the focus having moved to another element or to none.
bool outlived(const Watch& current, platform::WallTime now) {
  if (platform::secondsBetween(current.started, now) >= watchSeconds) return true;
  const platform::AxRef focused = focusedElement();
  return !focused || !platform::axEqual(focused.get(), current.element.get());
}

}  // namespace

void readWatch(Sample sample) {
  if (!watch) return;
  const bool full = sample == Sample::full;
  const platform::WallTime now = platform::wallNow();
  // A quick sample never ends the watch: where a full one would stop, it
  // leaves everything as it was.
  const auto end = [full](FinalReport report) {
    if (full) stopWatch(report);
  };

  if (full && outlived(*watch, now)) return end(FinalReport::learn);
  const std::optional<std::u16string> text = fieldText(watch->element.get());
  if (!text) return end(FinalReport::learn);
  const std::optional<std::u16string_view> span = spanBetween(*text, watch->prefix, watch->suffix);
  if (!span || isBlank(*span)) return end(FinalReport::learn);
  if (exceedsLengthBound(span->size(), watch->original.size())) return end(FinalReport::skip);

  if (!platform::canonicallyEqual(*span, watch->last)) {
    watch->last = *span;
    watch->edited = now;
  }
  if (full && !platform::canonicallyEqual(watch->last, watch->reported) &&
      platform::secondsBetween(watch->edited, now) >= idleSeconds) {
    watch->reported = watch->last;
    emit(learnReport(watch->original, watch->last));
  }
}
