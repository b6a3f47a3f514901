// The learn report: the one message of the correction watch.
//
// Threads: pure; any thread. The watch writes the line on watchQueue with
// watchLock held.
#pragma once

#include <string>
#include <string_view>

// "learn " and the compact JSON object {"before": inserted, "after": latest}.
std::string learnReport(std::u16string_view inserted, std::u16string_view latest);
