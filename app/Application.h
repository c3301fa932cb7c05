#pragma once
// The application and its run loop on the game thread: each pass sleeps 1 ms and runs a frame
// when more than one frame interval has passed since the last one.
#include <cstdint>
#include <string>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void setGLContextAttributes() {}
    virtual void shutdown() = 0;
    // Pacing of the run loop, in seconds.
    void setAnimationIntervalSeconds(float seconds);
    float getAnimationIntervalSeconds() const { return intervalSeconds_; }
    // 0 after a normal end, 1 when the launch failed, or the status set below.
    int run();
    // What run answers once the run loop ends.
    void setExitStatus(int status) { exitStatus_ = status; }
    // Runs Director::mainLoop when more than one frame interval has passed.
    void tryMainLoop();
    void requestRestart() { restartRequested_ = true; }
    void setCommandLine(std::string commandLine) { commandLine_ = std::move(commandLine); }
    const std::string& getCommandLine() const { return commandLine_; }
    int getSystemLanguage() const;
    std::string getSystemLanguageCode() const;
    const char* getVersionText() const { return "1.0.0"; }
    // Opens the link on the game thread's next pass (web links only); answers true at once.
    bool openLink(const std::string& url);

    // Called on every pass of the run loop, before the frame (the scripts' editor loop).
    virtual void onRunLoopPass() {}
    // After the run loop: the scripts are shut down with the lock held.
    virtual void shutdownScripts() = 0;

private:
    std::int64_t intervalTicks_ = 0;
    float intervalSeconds_ = 1.0f;
    bool restartRequested_ = false;
    int exitStatus_ = 0;
    std::string commandLine_;
    std::int64_t lastFrameTicks_ = 0;
    bool firstFrame_ = true;
};

// The exit status of a launch whose scripts could not start.
constexpr int kLaunchFailureExitCode = 1;

// Nanoseconds of the monotonic clock (the performance counter).
std::int64_t performanceCounter();

}  // namespace engine
