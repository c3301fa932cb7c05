#pragma once
// The application hooks the director calls; the application delegate implements them.
namespace engine {

class DirectorApplication {
public:
    virtual ~DirectorApplication() = default;
    // Per frame, inside drawScene, with the frame's delta time (runs the scripts' loop).
    virtual void onFrame(float deltaTime) = 0;
    // A restart requested by the scripts: tears the interpreter down and starts it again.
    virtual void reinitialize() = 0;
    // The purge's release of module singletons.
    virtual void releaseModules() = 0;
    // Frame pacing of the run loop, in seconds.
    virtual void setAnimationInterval(float seconds) = 0;
    // The window was minimised (true) or restored (false): the application's background hooks.
    virtual void onWindowIconified(bool iconified) {}
};

}  // namespace engine
