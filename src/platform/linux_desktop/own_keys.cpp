#include "platform/linux_desktop/own_keys.h"

namespace platform::linux_desktop {

std::uint64_t OwnKeys::expect(const std::vector<OwnKey>& keys) {
  ++lastBatch_;
  for (const OwnKey& key : keys) expected_.push_back({.key = key, .batch = lastBatch_});
  return lastBatch_;
}

std::optional<OwnKey> OwnKeys::take(int code, bool press) {
  auto match = expected_.begin();
  while (match != expected_.end() && (match->key.code != code || match->key.press != press)) {
    if (passOver_ == PassOver::presses && !match->key.press) return std::nullopt;
    // A key's events on one source alternate: one of the other kind still to
    // come for the same key means this event came before it, from the user.
    if (match->key.code == code) return std::nullopt;
    ++match;
  }
  if (match == expected_.end()) return std::nullopt;
  OwnKey key = match->key;
  expected_.erase(expected_.begin(), match + 1);
  return key;
}

void OwnKeys::forgetUpTo(std::uint64_t batch) {
  std::erase_if(expected_, [batch](const Expected& next) { return next.batch <= batch; });
}

}  // namespace platform::linux_desktop
