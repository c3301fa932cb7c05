#pragma once
// Writes a record of lines to the terminal in one write, its last line with its end, so that
// lines written at once by other threads and by the scripts to the same pipe never mix with it.
// The log's lines pass through one queue in the order they were logged: ordinary lines wait in
// it for the log worker, an error line empties it at once, so it and every line before it are
// out when the call that logged it returns.
#include <string>
#include <string_view>

namespace engine {

// The text, with a line end added when it has none, in one write (retried only for what a
// signal or a full pipe left unwritten).
void writeConsoleLines(int fd, std::string_view text);

// Queues the text for the descriptor behind the lines logged before it.
void queueConsoleLines(int fd, std::string text);
// Writes what the queue holds, in order (stdout's own buffer goes out before a line for it).
void drainConsoleLines();
// The same, when no other thread is writing the queue's lines; false (nothing written) when one is.
bool tryDrainConsoleLines();

}  // namespace engine
