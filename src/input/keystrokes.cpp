#include "input/keystrokes.h"

namespace {

void postHalf(platform::EventSource* source, std::uint16_t key, bool keyDown,
              platform::FlagWord flags) {
  const platform::UniqueEvent event = platform::keyboardEventCreate(source, key, keyDown);
  if (!event) return;
  // Replaced, not merged: modifiers the user holds do not change the keystroke.
  platform::eventSetFlags(event.get(), flags);
  platform::eventPost(event.get());
}

}  // namespace

void post(std::uint16_t key, platform::FlagWord flags) {
  const platform::UniqueEventSource source = platform::eventSourceCreate();
  postHalf(source.get(), key, true, flags);
  postHalf(source.get(), key, false, flags);
}
