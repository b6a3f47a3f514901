#include "platform/testdesktop/world.h"

#include <mutex>

namespace platform::testdesktop {
namespace {

std::mutex worldMutex;
World world;

}  // namespace

World worldSnapshot() {
  std::lock_guard lock(worldMutex);
  return world;
}

void changeWorld(const std::function<void(World&)>& change) {
  std::lock_guard lock(worldMutex);
  change(world);
}

}  // namespace platform::testdesktop
