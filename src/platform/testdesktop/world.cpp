#include "platform/testdesktop/world.h"

#include <mutex>

namespace platform::testdesktop {
namespace {

std::mutex worldMutex;
World world;

}  // namespace

void readWorld(const std::function<void(const World&)>& read) {
  std::lock_guard lock(worldMutex);
  read(world);
}

void changeWorld(const std::function<void(World&)>& change) {
  std::lock_guard lock(worldMutex);
  change(world);
}

}  // namespace platform::testdesktop
