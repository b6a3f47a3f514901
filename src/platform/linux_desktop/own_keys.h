// The helper's own key events as they come back from where it typed them,
// told apart from the user's, so that a keystroke's modifier changes never
// look like the user's hands. Pure; owned by one thread.
//
// A keystroke announces the key events it is about to type, in order; each
// event read back from the same source is compared with them. An event that
// changes nothing may be dropped on its way, so an event may match an
// announced one behind others, which never come; never behind one of its
// own key, since a key's changes on one source alternate.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/linux_desktop/event_handover.h"

namespace platform::linux_desktop {

struct OwnKey {
  int code = 0;  // the backend's own key number (X keycode, kernel code)
  bool press = false;
  // What the tap is told of it: nothing for a modifier change on the way,
  // the keystroke's own key event for its key.
  std::optional<InputEvent> report;
};

// Which announced events may be passed over. The X server drops only a
// press that changes nothing (of a modifier the XTEST device holds already),
// and a release always comes back, so the user's event there never reaches
// past a release still to come; the kernel drops either.
enum class PassOver : bool { presses, any };

class OwnKeys {
 public:
  explicit OwnKeys(PassOver passOver) : passOver_(passOver) {}

  // Announces the events of one batch; returns the batch's number.
  std::uint64_t expect(const std::vector<OwnKey>& keys);
  // The announced event this one is, taken with those announced before it;
  // none for the user's.
  std::optional<OwnKey> take(int code, bool press);
  // Gives up what is left of the batches up to this number: every event of
  // theirs has been read or was dropped.
  void forgetUpTo(std::uint64_t batch);
  bool empty() const { return expected_.empty(); }

 private:
  struct Expected {
    OwnKey key;
    std::uint64_t batch = 0;
  };
  PassOver passOver_;
  std::deque<Expected> expected_;
  std::uint64_t lastBatch_ = 0;
};

}  // namespace platform::linux_desktop
