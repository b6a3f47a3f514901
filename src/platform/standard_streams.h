// Line reading from standard input and unbuffered writing to standard output.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Reads the next line of standard input into line, without its line feed;
// false at the end of input or on a read error. Only one thread may read.
bool readInputLine(std::string& line);

// Writes all bytes to standard output before returning. A closed pipe ends
// the process as the broken-pipe signal's default action does.
void writeOutput(std::string_view bytes);

}  // namespace platform
