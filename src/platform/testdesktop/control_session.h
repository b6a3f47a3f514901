// The controller's session: the set-up handshake inside the tap request, then
// a thread of its own that serves requests for the life of the process.
//
// Threads: beginSetup and endSetup run on the main thread, inside
// eventTapCreate; the control thread they start is the only one that touches
// the channel afterwards.
#pragma once

namespace platform::testdesktop {

enum class SetupEnd { started, channelClosed, noController };

// Serves set-up requests until {"op":"start"} or the end of the channel.
SetupEnd beginSetup();
// Replies to start and serves every later request on the control thread.
void endSetup(SetupEnd end);

}  // namespace platform::testdesktop
