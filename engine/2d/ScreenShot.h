#pragma once
// Screenshots: what the window shows, or what one camera of the running scene sees, captured
// into a new texture after the frame has been drawn, optionally scaled down and written to an
// image file. A request waits for "director_after_draw", then writes record 45; the render
// thread reads the pixels at the very end of the frame's queue (rows turned top-down) and
// uploads them into the texture's twin; worker 0 writes the file; the game thread settles the
// texture (state 2, or 3 when nothing could be captured) and calls the request's own callback.
// Game thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Fence.h"
#include "engine/base/Ref.h"
#include "engine/renderer/CustomCommand.h"

namespace engine {

class Camera;
class FrameBufferProxy;
class Image;
class ScreenShot;
class Texture2D;

class ScreenShotProxy : public RefProxy {
public:
    // Render thread: reads width x height of the frame buffer (the bound one without one),
    // scales (a scale <= 0 or > 1 reads full size; 0.49..0.51 halves), uploads, then completes.
    void onCapture(Texture2D* texture, FrameBufferProxy* frameBuffer, int width, int height, float scale,
                   const std::string& path, int quality);
    ScreenShot* owner = nullptr;  // cleared on the render thread when the owner is released
};

// The picture of the pixels as read (bottom-up RGBA), top-down and scaled; null on failure.
Image* screenShotImage(const std::uint8_t* pixels, int width, int height, float scale);

class ScreenShot : public Ref {
public:
    // Called once per request with its texture when the request has completed.
    using Callback = std::function<void(Texture2D* texture)>;

    ScreenShot();
    ~ScreenShot() override;
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }
    bool initProxy();

    // The first of the running scene's cameras whose flag equals the given one; null (with a
    // line) without a running scene or when that camera is missing or invisible.
    Texture2D* getCameraTexture(std::uint16_t cameraFlag, float scale, const std::string& outputPath, int quality,
                                Callback callback = {});
    Texture2D* captureCamera(Camera* camera, float scale, const std::string& outputPath, int quality,
                             Callback callback = {});
    // The whole window.
    Texture2D* getTexture(float scale, const std::string& outputPath, int quality, Callback callback = {});

    // The request of the texture is over: the texture's state is 2 (loaded) or 3, its callback
    // runs, and the references of the request are given back. A picture that was to be saved
    // but could not be written (writeFailure says why) gives the callback no texture: the
    // failure form; the failure is logged with the script stack of the request.
    void complete(Texture2D* texture, bool loaded, const std::string& writeFailure = {});

private:
    struct Request {
        Texture2D* texture;
        Callback callback;
        std::string scriptStack;  // of a request that saves a file
    };
    Texture2D* request(Camera* camera, float scale, const std::string& outputPath, int quality, Callback callback);
    void writeCaptureRecord(Texture2D* texture, FrameBufferProxy* frameBuffer, float width, float height, float scale,
                            const std::string& outputPath, int quality);

    ScreenShotProxy* proxy_ = nullptr;
    RenderFence fence_;
    std::vector<Request> pending_;
};

// Game thread: the first screenshot made installs the handler of record 45.
void ensureScreenShotCommandHandler();

}  // namespace engine
