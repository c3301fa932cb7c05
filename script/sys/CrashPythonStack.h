#pragma once
// Puts the game thread's Python stack into crash reports: the interpreter's own traceback
// dump (written straight to a descriptor, as its fault handler does) is registered as the
// crash text's Python-stack writer. Game thread, with the interpreter lock held.
namespace engine::Python::sys {

void registerCrashPythonStack();
void unregisterCrashPythonStack();

}  // namespace engine::Python::sys
