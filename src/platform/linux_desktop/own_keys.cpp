#include "platform/linux_desktop/own_keys.h"

#include <algorithm>

namespace platform::linux_desktop {

std::uint64_t OwnKeys::expect(const std::vector<OwnKey>& keys) {
  ++lastBatch_;
  for (const OwnKey& key : keys) expected_.push_back({.key = key, .batch = lastBatch_});
  return lastBatch_;
}

std::optional<OwnKey> OwnKeys::take(int code, bool press) {
  const auto match = std::find_if(expected_.begin(), expected_.end(), [&](const Expected& next) {
    return next.key.code == code && next.key.press == press;
  });
  if (match == expected_.end()) return std::nullopt;
  OwnKey key = match->key;
  expected_.erase(expected_.begin(), match + 1);
  return key;
}

void OwnKeys::forgetUpTo(std::uint64_t batch) {
  std::erase_if(expected_, [batch](const Expected& next) { return next.batch <= batch; });
}

}  // namespace platform::linux_desktop
