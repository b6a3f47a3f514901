// The handlers of control requests. Each checks its whole request, throwing
// BadRequest before it changes anything, and returns the fields of its reply
// (an object, empty for a bare {"ok":true}).
//
// Threads: the main thread during set-up, the control thread afterwards.
#pragma once

#include "platform/json.h"

namespace platform::testdesktop {

// Set-up.
Json handleTap(const Json& request);
Json handleClock(const Json& request);

// Input.
Json handleKey(const Json& request);
Json handleFlags(const Json& request);
Json handleButton(const Json& request);
Json handleEvent(const Json& request);
Json handleDisable(const Json& request);
Json handleKeyState(const Json& request);
Json handleModState(const Json& request);
Json handleDelivered(const Json& request);
Json handlePosted(const Json& request);

// The world and accessibility.
Json handleFront(const Json& request);
Json handleWindow(const Json& request);
Json handleFocus(const Json& request);
Json handleElement(const Json& request);
Json handleError(const Json& request);
Json handleCallLogs(const Json& request);
Json handleAxLog(const Json& request);
Json handleLive(const Json& request);

// Spelling.
Json handleSpell(const Json& request);
Json handleSpellLog(const Json& request);

// Time.
Json handleAdvance(const Json& request);
Json handleIdle(const Json& request);
Json handleWall(const Json& request);

}  // namespace platform::testdesktop
