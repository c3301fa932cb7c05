#pragma once
// The process-wide director: runs a frame on the game thread and hands it to the render
// thread, which owns the GL context. The game thread records frame N+1 while the render thread
// draws frame N; the two meet through the frame-ready and frame-taken fences.
//
// The director stands below the window, the renderer, the scene graph and the script host; it
// reaches them through the interfaces it owns (DirectorView, DirectorRenderer, DirectorScene,
// DirectorEvents, DirectorScriptHost, DirectorApplication, DirectorHook), installed above.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/DirectorHook.h"
#include "engine/base/DirectorMath.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/DirectorScene.h"
#include "engine/base/DirectorStats.h"
#include "engine/base/Fence.h"
#include "engine/base/Ref.h"
#include "engine/base/RenderFrameDriver.h"

namespace engine {

class DirectorApplication;
class DirectorRenderer;
class DirectorScriptHost;
class DirectorView;
class Scheduler;
class ZQCommandBuffer;
class Director;

// The singleton's slot (null before the first getInstance and after the destructor). Inline
// and constant-initialised: every drawn node reaches the director, a load is all it costs.
inline Director*& directorInstanceSlot() {
    static constinit Director* director = nullptr;
    return director;
}

enum class DirectorHookKind {
    EnterBackground,
    EnterForeground,
    WillTerminate,
    BackgroundFetch,
    MemoryWarning,
    BeforeVisit,
    FrameOverTime,
    // The key-pressed target's methods "OnKeyPressed", "OnAltAndKeyPressed",
    // "OnCtrlAndKeyPressed" and the mouse-scroll target's "OnMouseScroll".
    KeyPressed,
    AltAndKeyPressed,
    CtrlAndKeyPressed,
    MouseScroll,
    DisplayMemory,
    // Platform events that wait for the scripts: "(BiBs)", "(s)", "(ss)" answering "B".
    Notification,
    TouchShortcut,
    OpenUrl,
    Count
};

enum class MatrixStack { ModelView = 0, Projection = 1, Texture = 2 };

class Director : public Ref, public RenderFrameDriver {
public:
    static constexpr int kProjection2D = 0;
    static constexpr int kProjection3D = 1;

    static Director* getInstance() {
        Director* director = directorInstanceSlot();
        return director ? director : createInstance();
    }
    static bool hasInstance();
    // Drops the process's reference: the destructor joins the render thread.
    static void destroyInstance();
    void release() override;

    // --- installation of the layers above (before setOpenGLView) ---
    void setRenderer(DirectorRenderer* renderer) { renderer_ = renderer; }
    DirectorRenderer* getRenderer() const { return renderer_; }
    void setApplication(DirectorApplication* application) { application_ = application; }
    DirectorApplication* getApplication() const { return application_; }
    void setScriptHost(DirectorScriptHost* host) { scriptHost_ = host; }
    void setEventDispatcher(DirectorEvents* events) { events_ = events; }
    DirectorEvents* getEventDispatcher() const { return events_; }
    // The graphics start-up error (level 0 none, 1 no GL window, 2 GL older than 1.5) and its
    // text, recorded by the window while it initialises.
    void setGraphicsError(int level, std::string text) {
        graphicsErrorLevel_ = level;
        graphicsErrorText_ = std::move(text);
    }
    int getGraphicsErrorLevel() const { return graphicsErrorLevel_; }
    const std::string& getGraphicsErrorText() const { return graphicsErrorText_; }

    // --- frame (game thread) ---
    void setOpenGLView(DirectorView* view);
    DirectorView* getOpenGLView() const { return view_; }
    void startRenderThread();
    // Ends the render thread (it gives the context up) and joins it; nothing without one.
    void stopRenderThread();
    bool hasRenderThread() const override { return renderThread_ != nullptr; }
    void mainLoop();
    void drawScene();
    void end() { purgeInNextLoop_ = true; }
    void restart() { restartInNextLoop_ = true; }
    bool isPurgeRequested() const { return purgeInNextLoop_; }
    void purgeDirector(bool full);
    // Draws the running scene at once and waits until the render thread presented it.
    void renderSceneNow();

    Scheduler* getScheduler() const { return scheduler_; }
    ZQCommandBuffer* getCommandBuffer() const { return gameBuffer_; }
    // The renderer exchanges its buffer with this slot at the hand-off.
    ZQCommandBuffer*& commandBufferSlot() { return gameBuffer_; }

    // --- interpreter lock ---
    void setGameThread();
    bool isGameThread() const;
    bool isGameThreadRecorded() const { return gameThreadRecorded_; }
    std::thread::id getLoadWorkerThreadId() const { return loadWorkerThread_; }
    void setThreadsEnabled(bool enabled) { threadsEnabled_ = enabled; }
    bool isThreadsEnabled() const { return threadsEnabled_; }
    void setLockHeldState(bool held) { lockHeld_ = threadsEnabled_ ? held : true; }
    void acquirePythonLock();
    void releasePythonLock();
    bool isPythonLockHeld() const { return lockHeld_; }

    // --- deferred deletion ---
    void addToDeleteQueue(Ref* object);
    void purgeDeleteQueue();
    void setDeleteImmediately(bool on);
    bool isDeleteImmediately() const;
    void keepUntilFrameEnd(DirtyRef* object);
    // Render thread.
    void addProxyToReleaseList(RefProxy* proxy);
    void releasePendingProxies();

    // --- rendering switches ---
    void setNotRender(bool on) { notRender_ = on; }
    bool isNotRender() const { return notRender_; }
    void setNotSwapBuffer(bool on);
    bool isNotSwapBuffer() const { return notSwapBuffer_; }
    void setRegularFlush(bool on, int interval);
    void setClearColor(float red, float green, float blue, float alpha);

    // --- scenes ---
    void runWithScene(DirectorScene* scene, bool now = false);
    void replaceScene(DirectorScene* scene);
    void pushScene(DirectorScene* scene);
    void popScene();
    void setNextScene();
    DirectorScene* getRunningScene() const { return runningScene_; }
    DirectorScene* getNextScene() const { return nextScene_; }
    std::size_t getSceneStackSize() const { return sceneStack_.size(); }
    void setNotificationNode(DirectorNode* node);
    DirectorNode* getNotificationNode() const { return notificationNode_; }
    void addUpdateComponent(DirectorComponent* component);
    void removeUpdateComponent(DirectorComponent* component);
    // Not owned; null removes them.
    void setSceneRenderHooks(SceneRenderHooks* hooks) { sceneRenderHooks_ = hooks; }
    // Run before every record that draws and cleans the whole queue: what was begun and left open
    // (a render texture a script did not end) is ended first, so no group outlives the frame.
    void setBeforeQueueRender(void (*work)()) { beforeQueueRender_ = work; }

    // --- projection and conversion ---
    void setProjection(int kind);
    int getProjection() const { return projection_; }
    void setViewport();
    void setGLDefaultValues();
    float getZEye() const { return winSize_.height / 1.1547005f; }
    dmath::Size getWinSize() const { return winSize_; }
    void setWinSize(dmath::Size size) { winSize_ = size; }
    dmath::Size getWinSizeInPixels() const;
    dmath::Size getVisibleSize() const;
    dmath::Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScaleFactor_; }
    dmath::Vec2 convertToGL(dmath::Vec2 uiPoint) const;
    dmath::Vec2 convertToUI(dmath::Vec2 glPoint) const;

    // --- matrix stacks ---
    void pushMatrix(MatrixStack stack);
    void pushMatrix(MatrixStack stack, const dmath::Mat4& matrix);
    void popMatrix(MatrixStack stack);
    void loadIdentityMatrix(MatrixStack stack);
    void loadMatrix(MatrixStack stack, const dmath::Mat4& matrix);
    void multiplyMatrix(MatrixStack stack, const dmath::Mat4& matrix);
    const dmath::Mat4& getMatrix(MatrixStack stack) const;
    std::size_t getMatrixStackDepth(MatrixStack stack) const;

    // --- records ---
    void postCameraBegin(const std::uint8_t* cameraState144 = nullptr);
    void postCameraEnd();
    void setDepthTest(bool on, bool prepass);
    void postRenderQueueFlush(bool first, bool second);
    // Record 10: colour and depth cleared with the director's clear colour and depth 1.0.
    void writeClearRecord();
    void setShadowPass(bool on) { shadowPass_ = on; }

    // --- animation interval and pause ---
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const { return animationInterval_; }
    void startAnimation();
    void stopAnimation() { invalid_ = true; }
    bool isInvalid() const { return invalid_; }
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    float getFrameDeltaTime() const { return deltaTime_; }
    std::uint32_t getTotalFrames() const { return totalFrames_.load(std::memory_order_relaxed); }
    double getRunningTime() const { return runningTime_; }
    void setCustomAddDeltaTime(float seconds) { extraDeltaTime_ = seconds; }
    // The frame clock: wall clock in 100-ns units; tests may replace it.
    using Clock = std::int64_t (*)();
    void setClock(Clock clock) { clock_ = clock; }
    void calculateDeltaTime();

    // --- background, window-state events, hooks ---
    void onEnterBackground();
    void onEnterForeground();
    void onWindowStateEvent(int kind);
    void willTerminate();
    bool onBackgroundFetch();
    bool isInBackground() const { return inBackground_; }
    void onKeyPressed(int keyCode);
    void onAltAndKeyPressed(int keyCode);
    void onCtrlAndKeyPressed(int keyCode);
    void onMouseScroll(float x, float y);
    void setHook(DirectorHookKind kind, std::shared_ptr<DirectorHook> hook);
    DirectorHook* getHook(DirectorHookKind kind) const;
    void setBeforeVisitObject(void* object) { beforeVisitObject_ = object; }

    // --- platform events that wait for their script hook ---
    void onNotification(bool flag, int type, bool secondFlag, const std::string& text);
    void setNotificationHook(std::shared_ptr<DirectorHook> hook);
    void on3dTouchShortcut(const std::string& name);
    void set3dTouchShortcutHook(std::shared_ptr<DirectorHook> hook);
    // Answers the hook's "B" result (1 when nothing was called).
    bool handleOpenUrl(const std::string& url, const std::string& text);
    void setOpenUrlHook(std::shared_ptr<DirectorHook> hook);
    void setMemoryWarningPurgesTextures(bool on) { memoryWarningPurgesTextures_ = on; }

    // --- memory warnings and removal of unused resources ---
    void receiveMemoryWarning();
    virtual void handleMemoryWarning();
    void requestRemoveUnused(std::uint8_t flags) { removeUnusedFlags_ |= flags; }
    virtual void removeUnusedNow();
    // Registered by the caches above (1 sprite frames, 2 textures; both: Spine data). A step
    // already there is not added again, so a cache may register with every director it meets.
    using RemoveUnusedStep = void (*)(std::uint8_t flags);
    void addRemoveUnusedStep(RemoveUnusedStep step);

    // --- frame over time ---
    void enableFrameOverTimeCheck(bool on, float threshold);
    bool isFrameOverTimeCheckEnabled() const { return frameOverTimeCheck_; }
    void appendIOTaskMsg(const std::string& text) { ioTaskMsg_ += text; }
    const std::string& getIOTaskMsg() const { return ioTaskMsg_; }
    void setRecordingIOTask(bool on) { recordingIOTask_ = on; }
    bool isRecordingIOTask() const { return recordingIOTask_; }
    float getFrameWorkTime() const { return lastFrameWork_; }
    float getSmoothedFrameWorkTime() const { return smoothedFrameWork_; }
    float getSmoothedRenderTime() const { return smoothedRenderTime_; }

    // --- crash information ---
    void setCrashInfo(const std::string& key, const std::string& value);
    void setCrashInfoLocked(const std::string& key, const std::string& value);
    std::map<std::string, std::string> getCrashInfo() const { return crashInfo_; }
    std::map<std::string, std::string> getCrashInfoLocked() const;

    // --- probes and GL settings posted to the render thread ---
    void tryAllocDisplayMemory(int megabytes, std::shared_ptr<DirectorHook> callback);
    static bool tryAllocMemory(int megabytes);
    void setCullEnabled(bool on, int face);

    // --- statistics ---
    void setDisplayStats(bool on, float x, float y);
    bool isDisplayStats() const { return displayStats_; }
    void showStats();
    void setDrawStats(std::uint32_t calls, std::uint32_t vertices);
    // The 2D layer's maker of the statistics labels (none: no labels are shown).
    void setStatsLabelMaker(DirectorStatsLabelMaker maker) { statsLabelMaker_ = maker; }
    // Remakes the labels, keeping their texts.
    void createStatsLabel();
    DirectorStatsLabels* getStatsLabels() const { return statsLabels_.get(); }
    std::uint32_t getReportedDrawCalls() const { return lastCalls_; }
    std::uint32_t getReportedVertices() const { return lastVertices_; }

    bool isInMainLoop() const { return inMainLoop_; }

    // RenderFrameDriver (used by ThreadTaskManager for flushes).
    void wakeRenderThread() override { frameReady_.signal(); }
    void swapCommandBuffers() override;
    void executeRenderCommands() override;
    std::uint32_t writeCommandFlushMarker() override;
    void executeRenderCommandsUntil(std::uint32_t offset) override;

    // Start values (also after a script restart).
    virtual bool initValues();

protected:
    Director();
    ~Director() override;
    bool init();

private:
    friend class DirectorLockScope;
    // The first getInstance: creates and initialises the director.
    [[gnu::noinline, gnu::cold]] static Director* createInstance();
    void renderThreadMain();
    void initMatrixStacks();
    void setDefaultValues();
    void calculateFrameWork();
    void drawSceneWithoutRender();
    void writeRenderRecord(std::uint8_t first, std::uint8_t second);
    void writeHeaderRecord(std::uint16_t id, std::uint8_t flag, std::uint8_t argument);
    void dispatchEvent(const char* name);
    void callHook(DirectorHookKind kind, std::initializer_list<DirectorHookArg> arguments);
    void resetFrameClock();
    void endFrameOnGameThread();
    void installOwnPurgeSteps();
    void releaseScenes();
    void settleWithRenderThread();
    void placeStatsLabels();
    std::vector<dmath::Mat4>& stack(MatrixStack kind);
    const std::vector<dmath::Mat4>& stack(MatrixStack kind) const;

    // Owned objects and installed layers.
    Scheduler* scheduler_ = nullptr;
    ZQCommandBuffer* gameBuffer_ = nullptr;
    FenceEvent frameTaken_;
    FenceEvent frameReady_;
    std::unique_ptr<std::thread> renderThread_;
    DirectorView* view_ = nullptr;
    DirectorRenderer* renderer_ = nullptr;
    DirectorApplication* application_ = nullptr;
    DirectorScriptHost* scriptHost_ = nullptr;
    DirectorEvents* events_ = nullptr;
    DirectorPurgeSteps ownPurgeSteps_;
    int graphicsErrorLevel_ = 0;
    std::string graphicsErrorText_;

    // Matrix stacks: model-view, projection, texture.
    std::vector<dmath::Mat4> matrixStacks_[3];

    // Frame timing.
    Clock clock_;
    float deltaTime_ = 0;
    std::int64_t lastUpdate_ = 0;
    bool nextDeltaTimeZero_ = true;
    float animationInterval_ = 1.0f / 60;
    float oldAnimationInterval_ = 1.0f / 60;
    std::atomic<std::uint32_t> totalFrames_{0};
    double runningTime_ = 0;
    float extraDeltaTime_ = 0;
    float lastFrameWork_ = 1.0f;
    float smoothedFrameWork_ = 1.0f;
    float lastRenderTime_ = 0;
    float smoothedRenderTime_ = 0;
    float fpsAccumulator_ = 0;
    float frameRate_ = 0;
    float smoothedDelta_ = 0;

    // Frame-state switches.
    bool purgeInNextLoop_ = false;
    bool restartInNextLoop_ = false;
    bool invalid_ = false;
    bool paused_ = false;
    bool notRender_ = false;
    bool displayStats_ = false;
    bool statsLabelsNeedRebuild_ = true;
    bool inMainLoop_ = false;
    bool inBackground_ = false;
    bool frameOverTimeCheck_ = false;
    bool recordingIOTask_ = false;
    bool threadsEnabled_ = false;
    bool lockHeld_ = true;
    bool notSwapBuffer_ = false;
    std::atomic<bool> regularFlush_{false};
    std::atomic<int> regularFlushInterval_{4};
    std::atomic<bool> renderThreadExit_{false};
    bool willTerminateDone_ = false;
    bool memoryWarningPending_ = false;
    std::uint8_t removeUnusedFlags_ = 0;
    // Render thread only: changed by posted tasks.
    bool presentEnabled_ = true;
    bool renderTiming_ = false;

    // Interpreter lock.
    void* savedThreadState_ = nullptr;
    std::thread::id gameThread_{};
    bool gameThreadRecorded_ = false;
    std::thread::id loadWorkerThread_{};

    // Deferred work.
    std::vector<DirtyRef*> endOfFrame_;
    std::vector<DirectorComponent*> components_;
    SceneRenderHooks* sceneRenderHooks_ = nullptr;
    void (*beforeQueueRender_)() = nullptr;
    std::vector<RemoveUnusedStep> removeUnusedSteps_;

    // Scenes and geometry.
    DirectorScene* runningScene_ = nullptr;
    DirectorScene* nextScene_ = nullptr;
    bool sendCleanupToScene_ = false;
    std::vector<DirectorScene*> sceneStack_;
    DirectorNode* notificationNode_ = nullptr;
    dmath::Size winSize_;
    float contentScaleFactor_ = 1.0f;
    int projection_ = kProjection2D;
    float clearColor_[4] = {0, 0, 0, 1};
    bool shadowPass_ = false;

    // Hooks.
    std::shared_ptr<DirectorHook> hooks_[static_cast<int>(DirectorHookKind::Count)];
    void* beforeVisitObject_ = nullptr;
    bool memoryWarningPurgesTextures_ = true;
    float frameOverTimeThreshold_ = 0;
    std::string ioTaskMsg_;
    std::string touchShortcutName_;
    std::string openUrl_;
    std::string openUrlText_;

    // Crash information.
    std::map<std::string, std::string> crashInfo_;
    mutable std::mutex crashInfoMutex_;
    std::map<std::string, std::string> crashInfoLocked_;

    // Statistics.
    float statsX_ = 0, statsY_ = 0;
    DirectorStatsLabelMaker statsLabelMaker_ = nullptr;
    std::unique_ptr<DirectorStatsLabels> statsLabels_;
    std::uint32_t lastCalls_ = 0;
    std::uint32_t lastVertices_ = 0;
};

}  // namespace engine

namespace engine {

// Ends the process from the game thread: lets the log worker write what it holds, then exits
// with the code without running static destructors (other threads may still run).
[[noreturn]] void terminateProcess(int exitCode);

// Exit code of a failure that ends the process (graphics failure without an error loop, a
// purge after a fatal GL error).
constexpr int kGraphicsFailureExitCode = 2;

}  // namespace engine
