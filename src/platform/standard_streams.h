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

// The longest write to standard output that the system keeps whole while
// other threads write too (a pipe's atomic write size), or 0 when standard
// output does not promise that. Looked up once: standard output keeps its
// kind for the life of the process.
std::size_t wholeOutputWriteLimit();

}  // namespace platform
