#include "platform/x11/xtest_keys.h"

namespace platform::x11 {

namespace {

using linux_desktop::ModifierRole;

bool isModifier(const ModifierRoles& roles, int keycode) {
  return roles[keycode] != ModifierRole::none && roles[keycode] != ModifierRole::capsLock;
}

}  // namespace

std::vector<int> staleOnXtest(const ModifierRoles& roles, const KeyboardKeys& keys) {
  std::vector<int> stale;
  for (int keycode = 0; keycode < 256; ++keycode) {
    if (isModifier(roles, keycode) && keys.xtest[keycode] && !keys.core[keycode]) {
      stale.push_back(keycode);
    }
  }
  return stale;
}

std::vector<int> pressAgain(const std::vector<int>& released, const KeyDown& xtestBefore,
                            const KeyDown& othersNow) {
  std::vector<int> again;
  for (const int keycode : released) {
    if (xtestBefore[keycode] || othersNow[keycode]) again.push_back(keycode);
  }
  return again;
}

bool letGoOnXtest(const ModifierRoles& roles, const KeyboardKeys& keys, int keycode) {
  return keycode >= 0 && keycode < 256 && isModifier(roles, keycode) && keys.xtest[keycode] &&
         !keys.others[keycode];
}

}  // namespace platform::x11
