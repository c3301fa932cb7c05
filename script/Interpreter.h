#pragma once
// Bring-up of the embedded interpreter: Debian's CPython, isolated from the environment, with
// the game's script path in front of the standard library's own paths.
#include <string>

namespace engine::Python {

// Starts the interpreter; the calling thread (the game thread) holds the interpreter lock
// afterwards. Installs the engine's script bridge and the FLS importer. False, with the
// reason logged, when the interpreter cannot start. A running interpreter answers true.
bool startInterpreter();

// Finalises the interpreter; the caller holds the interpreter lock. Drops the scripts' error
// callback and removes the script bridge first.
void stopInterpreter();

bool isInterpreterRunning();

// sys.path becomes the given path followed by the standard library's paths as they were
// computed at start. An empty path leaves only the standard library's paths.
bool setScriptSearchPath(const std::string& path);

}  // namespace engine::Python
