#pragma once
// Writes a record of lines to the terminal in one write, its last line with its end, so that
// lines written at once by other threads and by the scripts to the same pipe never mix with it.
#include <string_view>

namespace engine {

// The text, with a line end added when it has none, in one write (retried only for what a
// signal or a full pipe left unwritten).
void writeConsoleLines(int fd, std::string_view text);

}  // namespace engine
