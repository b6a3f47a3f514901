// The "context" request.
//
// Threads: the context queue only.
#pragma once

#include <string>

// Emits "context <id> <snapshot JSON>".
void answerContextRequest(const std::string& id);
