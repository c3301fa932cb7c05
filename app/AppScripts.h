#pragma once
// The script contract of the launch: the interpreter comes up in numbered steps, the modules
// init and main are imported, main.Start runs once and main.Loop every frame with the
// accumulated game time; after a graphics start-up failure main.ErrStart and main.ErrLoop take
// over. Game thread, with the interpreter lock.
#include <string>

namespace engine {

class AppScripts {
public:
    // "init:2-0", "init:2-1": the interpreter with the game thread holding its lock.
    static void startPython();
    // "init:2-2-2" ... "init:2-2-9", then the launch's further modules.
    static void initEngineModules();
    static void initLaunchModules();
    // Puts the script pack or the Python home on the module search path and imports init;
    // true on failure, with the import's exception left pending.
    static bool importInit();
    // "init:2-3", "init:2-4": imports main and starts it (or its error start).
    static void runMain();
    // runMain, then the lock is given back.
    static void startScript();
    // Calls the loop callable with the time; a non-zero answer ends the program.
    static void runScriptFrame(double seconds);
    static void setEditorMode(bool on);
    static void callEditorLoop();
    static void dropScriptLoop();
    // Tears the interpreter down and brings up a fresh one.
    static void restartScript();
    static void shutdownScript();
    static bool isLaunchFailed();
    // Why the last launch failed ("Can't load init (ModuleNotFoundError: ...)"); empty when not.
    static const std::string& launchFailure();
};

}  // namespace engine
