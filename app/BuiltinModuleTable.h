#pragma once
// The ordered table of the built-in modules created at start-up. Each row is one module (or
// one interpreter module imported at its place); a row whose subsystem is not built yet has
// no initialiser and is skipped. Some rows end with a numbered start-up log line.
#include <vector>

#include "script/BuiltinModules.h"

namespace engine {

struct BuiltinModuleEntry {
    int order;
    const char* name;
    // Exactly one of: an engine module's initialiser, the interpreter's own module to import,
    // a plain start-up step. All null: an empty slot.
    Python::ModuleInitialiser initialiser;
    bool interpreterModule;
    void (*step)();
    // Logged after the row (empty slots included), or null.
    const char* logLine;
};

// Orders 1 to 21: initEngineModules.
const std::vector<BuiltinModuleEntry>& engineModuleTable();
// Orders 22 to 28: added by the launch and again by a script restart.
const std::vector<BuiltinModuleEntry>& launchModuleTable();

// Runs the rows in order; the object module (C_object) is remembered.
void runModuleTable(const std::vector<BuiltinModuleEntry>& table);
PyObject* objectModule();
void forgetObjectModule();

}  // namespace engine
