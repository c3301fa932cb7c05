#pragma once
// The concrete application: the numbered launch ("init:0-0" ... "init:2-4"), the per-frame
// script call with the accumulated time, the script restart and the shutdown order.
#include "app/Application.h"
#include "engine/base/DirectorApplication.h"

namespace engine {

class AppDelegate : public Application, public DirectorApplication {
public:
    static constexpr int kFramesPerSecond = 60;
    static constexpr int kWindowWidth = 960;
    static constexpr int kWindowHeight = 640;

    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void setGLContextAttributes() override;
    void shutdown() override;
    void onRunLoopPass() override;
    void shutdownScripts() override;

    // DirectorApplication.
    void onFrame(float deltaTime) override;
    void reinitialize() override;
    void releaseModules() override;
    void setAnimationInterval(float seconds) override { setAnimationIntervalSeconds(seconds); }
    // Stops the animation while minimised, unless the scripts turned background pausing off.
    void onWindowIconified(bool iconified) override;

    void onEnterBackground();
    void onEnterForeground();
    double getScriptTime() const { return scriptTime_; }

    // The resource root "../Resources" and the Python home "../Data" under the current folder.
    static void setResourceRoots();

private:
    double scriptTime_ = 0;
};

// The process entry: makes the program's folder the current folder, keeps the command line,
// sets the resource roots and runs the application.
int runProgram(int argc, char** argv);

}  // namespace engine
