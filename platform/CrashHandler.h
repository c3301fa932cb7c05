#pragma once
// The crash handler: sigaction + sigaltstack for SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT. A crash writes a text dump named "win-<version>-<y>-<m>-<d>-<h>-<min>-<s>.dmp"
// into the dump folder with the "<crashinfo>" block (CrashInfo.h supplies the engine's
// pieces) and the native call stack, copies it to stderr and the echo descriptors, and
// lets the signal end the process. Only async-signal-safe calls run in the handler; a
// fault inside one of its sections skips that section, and a second crashing thread
// waits for the first report instead of writing its own.
#include <string>
#include <string_view>

namespace engine::platform {

// Installs the handler once (later calls only update the folder and version).
// Call it on the game thread: that thread gets an alternate signal stack.
bool installCrashHandler(std::string_view dumpFolder, std::string_view engineVersion);
void uninstallCrashHandler();
bool isCrashHandlerInstalled();

// Gives the calling thread its own alternate signal stack, so a stack overflow on it
// is reported too. Threads that never call it are reported on their own stack.
void prepareThreadForCrashReports();

// "%s-%s-%d-%d-%d-%d-%d-%d.dmp" for the current local time.
std::string makeDumpFileName(std::string_view prefix, std::string_view engineVersion);

// Provokes a fatal fault (a store through an invalid pointer); does not return.
[[noreturn]] void crashForTest();

}  // namespace engine::platform
