// Ending a watch, with its final report when one is due.
#include "app/output.h"
#include "platform/text_equivalence.h"
#include "watch/learn_report.h"
#include "watch/watch.h"
#include "watch/watch_state.h"

void stopWatch(FinalReport report) {
  ++watchGeneration;
  if (watchTimer) {
    platform::cancelTimer(watchTimer.get());
    watchTimer.reset();
  }
  // The report carries the span of the latest successful sample; the field is
  // not read again here.
  if (report == FinalReport::learn && watch &&
      !platform::canonicallyEqual(watch->last, watch->original) &&
      !platform::canonicallyEqual(watch->last, watch->reported)) {
    emit(learnReport(watch->original, watch->last));
  }
  watch.reset();
}
