// The conversion of a JSON number token to the nearest double, by the C
// library's strtod in the "C" locale. nearestDouble uses it where the
// standard library has no std::from_chars for doubles (Apple's libc++); it
// is built everywhere so that its results are held to from_chars's here too.
//
// Threads: any.
#pragma once

#include <string_view>

namespace platform {

// As nearestDouble: infinity of its sign beyond the range of doubles, zero of
// its sign below it.
double nearestDoubleInCLocale(std::string_view number);

}  // namespace platform
