/*
 * Reads a finished frame, or one camera's drawing, back into a texture and optionally an image
 * file. A request returns its texture at once in the loading state and waits for the end of the
 * frame's drawing, when the game thread writes record 45. The render thread turns that record into
 * a command that reads the pixels and fills the texture's twin, and a worker task writes the file
 * when there is a path. Each request finishes in complete() on the game thread, which runs the
 * callback and gives back the references that request() took.
 */
#include "engine/2d/ScreenShot.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/2d/Camera.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "engine/image/Image.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Texture2D.h"
#include "engine/window/GLView.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputListeners.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr int kUsageScreenShot = 14;

// Record 45 on 64 bits; written after the frame's drawing and run in order, so the capture
// command joins the queue that the render record right behind it draws.
struct ScreenShotRecord {
    static constexpr std::uint16_t kId = 45;
    static constexpr std::uint32_t kProxy = 4;         // ScreenShotProxy*
    static constexpr std::uint32_t kTexture = 12;      // Texture2D*
    static constexpr std::uint32_t kFrameBuffer = 20;  // FrameBufferProxy* or null
    static constexpr std::uint32_t kWidth = 28;        // float
    static constexpr std::uint32_t kHeight = 32;       // float
    static constexpr std::uint32_t kPath = 36;         // 260 bytes, NUL-terminated
    static constexpr std::uint32_t kPathBytes = 260;
    static constexpr std::uint32_t kQuality = 296;     // uint8_t
    // The quality takes one byte at 296; the three after it are padding that keeps this float on a
    // multiple of four.
    static constexpr std::uint32_t kScale = 300;       // float
    static constexpr std::uint32_t kSize = 304;
};
static_assert(ScreenShotRecord::kPath + ScreenShotRecord::kPathBytes == ScreenShotRecord::kQuality);

// Relative output paths are taken below the folder the program started in (its current folder).
std::string startupPath(const std::string& path) {
    // An empty path stays empty, which later means that no file is written.
    if (path.empty() || FileUtils::getInstance()->isAbsolutePath(path)) return path;
    // Read once, at the first relative path, and kept, so a later change of the current folder
    // does not move the output.
    static const std::string folder = std::filesystem::current_path().string() + "/";
    return folder + path;
}

// Runs once at the next "director_after_draw", then takes itself out.
void onceAfterDraw(std::function<void()> work) {
    // The callback has to name its own listener, which exists only once create() has returned. It
    // therefore reads the pointer from a shared cell, filled below before the listener is added.
    auto self = std::make_shared<EventListenerCustom*>(nullptr);
    auto* listener = EventListenerCustom::create("director_after_draw", [self, work](EventCustom*) {
        EventDispatcher::getInstance()->removeEventListener(*self);
        work();
    });
    *self = listener;
    EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, 1);
}

}  // namespace

// Expects tightly packed RGBA rows, bottom row first as OpenGL delivers them, and builds an image
// with the top row first. The caller owns the returned reference; null means an empty size, no
// memory or a failed image step.
Image* screenShotImage(const std::uint8_t* pixels, int width, int height, float scale) {
    if (scale <= 0 || scale > 1) scale = 1;
    // A scale near one half is copied at full size, and convertToLowResImage() does the reduction
    // afterwards. The range absorbs float rounding.
    const bool halve = scale > 0.49f && scale < 0.51f;
    const bool full = scale == 1 || halve;
    // 1280 by 720 at scale 0.25 gives 320 by 180. A side can truncate to zero, as 3 pixels at 0.25
    // do, and then there is no image.
    const int outWidth = full ? width : static_cast<int>(width * scale);
    const int outHeight = full ? height : static_cast<int>(height * scale);
    if (outWidth <= 0 || outHeight <= 0) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(outWidth) * 4, bytes = rowBytes * outHeight;
    auto* out = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (!out) return nullptr;
    if (full) {
        // With height 3, output row 0 copies source row 2, row 1 copies row 1 and row 2 copies row
        // 0.
        for (int row = 0; row < height; ++row)
            std::memcpy(out + rowBytes * row, pixels + rowBytes * (height - 1 - row), rowBytes);
    } else {
        // Nearest-neighbour sampling, turned over: output row i from the top takes source row i / scale.
        for (int i = 0; i < outHeight; ++i) {
            const std::uint8_t* source = pixels + static_cast<std::size_t>(static_cast<int>(i / scale)) * width * 4;
            // With height 80 and scale 0.25 there are 20 output rows; i = 19 reads source row 76
            // and writes output row 0.
            std::uint8_t* target = out + rowBytes * (outHeight - 1 - i);
            for (int j = 0; j < outWidth; ++j)
                std::memcpy(target + j * 4, source + static_cast<std::size_t>(static_cast<int>(j / scale)) * 4, 4);
        }
    }
    auto* image = new Image();
    if (!image->initWithRawDataNoCopy(out, bytes, outWidth, outHeight, 32, true) ||
        (halve && !image->convertToLowResImage())) {
        image->release();
        return nullptr;
    }
    return image;
}

// Runs on the render thread when the queued command is drawn. Every path out of it leads to one
// complete() call on the game thread, since that call returns the request's references.
void ScreenShotProxy::onCapture(Texture2D* texture, FrameBufferProxy* frameBuffer, int width, int height, float scale,
                                const std::string& path, int quality) {
    ScreenShot* shot = owner;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // A negative side counts as zero. With no bytes nothing is read, image stays null and the
    // request completes as failed.
    const std::size_t bytes = static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4;
    std::vector<std::uint8_t> pixels;
    Image* image = nullptr;
    if (bytes) {
        pixels.resize(bytes);
        if (frameBuffer) frameBuffer->applyFBO();
        // screenShotImage() steps by exactly width * 4 bytes, so the rows must arrive without
        // padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (frameBuffer) frameBuffer->restoreFBO();
        image = screenShotImage(pixels.data(), width, height, scale);
    }
    Texture2DProxy* twin = texture->getProxy();
    // The upload needs the GL context, so it happens here; the game thread's texture takes over
    // the result in complete().
    const bool ok = image && twin && twin->initWithImage(image);
    auto completion = [shot, texture, ok] { shot->complete(texture, ok); };
    // Without a file to write the image has served its purpose once uploaded, so it is released
    // and the request completes directly.
    if (!image || path.empty()) {
        if (image) image->release();
        scheduler->performFunctionInGameThread(completion);
        return;
    }
    // Encoding and writing would hold up the render thread, so a task does them. The task owns the
    // image reference and drops it only after saveFailure() has been asked.
    ThreadTaskManager::getInstance()->getThreadTasks(0)->enqueue([shot, texture, ok, image, path, quality, scheduler] {
        std::string failure;
        if (!image->saveToFile(path, true, quality)) failure = "writing " + path + " failed: " + image->saveFailure(path);
        image->release();
        scheduler->performFunctionInGameThread([shot, texture, ok, failure] { shot->complete(texture, ok, failure); });
    });
}

// ---- ScreenShot ----

ScreenShot::ScreenShot() { initProxy(); }

ScreenShot::~ScreenShot() = default;

// The handler must be installed before the first record 45 is written. An earlier twin is released
// first, so a repeated call leaves one twin.
bool ScreenShot::initProxy() {
    ensureScreenShotCommandHandler();
    releaseTwin(proxy_, &ScreenShotProxy::owner);
    proxy_ = new ScreenShotProxy();
    proxy_->owner = this;
    return true;
}

void ScreenShot::onRelease() { releaseTwin(proxy_, &ScreenShotProxy::owner, fence_); }

Texture2D* ScreenShot::getCameraTexture(std::uint16_t cameraFlag, float scale, const std::string& outputPath,
                                        int quality, Callback callback) {
    Scene* scene = Scene::getRunningScene();
    if (!scene) {
        logError("ScreenShot::getCameraTexture without runningScene!");
        return nullptr;
    }
    // A hidden first match ends the search, so a visible camera further down the list with the
    // same flag is not used.
    for (Camera* camera : scene->getCameras()) {
        if (camera->getCameraFlag() != cameraFlag) continue;
        if (camera->isVisible()) return captureCamera(camera, scale, outputPath, quality, std::move(callback));
        break;  // only the first camera with the flag counts
    }
    logError("ERROR: ScreenShot::getCameraTexture can not find camera with flag:%d in scene!", cameraFlag);
    return nullptr;
}

Texture2D* ScreenShot::captureCamera(Camera* camera, float scale, const std::string& outputPath, int quality,
                                     Callback callback) {
    // Refused here because request() takes a null camera to mean the whole window.
    if (!camera) return nullptr;
    return request(camera, scale, outputPath, quality, std::move(callback));
}

Texture2D* ScreenShot::getTexture(float scale, const std::string& outputPath, int quality, Callback callback) {
    return request(nullptr, scale, outputPath, quality, std::move(callback));
}

// Null means that the texture's proxy could not be made; no references are held then and the
// callback is not run. Otherwise the texture fills in later, and its state tells when.
Texture2D* ScreenShot::request(Camera* camera, float scale, const std::string& outputPath, int quality,
                               Callback callback) {
    auto* texture = new Texture2D();
    if (!texture->initProxy()) {
        delete texture;
        return nullptr;
    }
    retain();  // given back by the completion
    // This gives up the creation reference. A caller that wants the texture beyond the request has
    // to retain it.
    texture->autorelease();
    texture->setUsageType(kUsageScreenShot, true);
    texture->lruRetain();  // the request's reference
    texture->setResState(Texture2D::kResLoading);
    // Entries are found by texture, so several requests can be under way together. The script
    // stack is kept only with a path, because it is printed only when writing fails.
    pending_.push_back({texture, std::move(callback), outputPath.empty() ? std::string() : currentScriptStack()});
    // The camera could be dropped before the frame ends; this reference lasts until the deferred
    // work has used it, whichever branch runs.
    if (camera) camera->retain();
    onceAfterDraw([this, texture, camera, scale, outputPath, quality] {
        if (!camera) {
            auto* view = dynamic_cast<GLView*>(Director::getInstance()->getOpenGLView());
            const dmath::Size frame = view ? view->getFrameSize() : Director::getInstance()->getWinSizeInPixels();
            // Turns the frame size into pixels: width 800 with zoom 1.5 and retina factor 2 gives
            // 2400. Without a GL view the size is already in pixels and the factor is 1.
            const float factor = view ? view->getFrameZoomFactor() * static_cast<float>(view->getRetinaFactor()) : 1.0f;
            writeCaptureRecord(texture, nullptr, frame.width * factor, frame.height * factor, scale, outputPath, quality);
            return;
        }
        Scene* scene = Scene::getRunningScene();
        if (!scene) {
            // Nothing to draw through the camera: the request ends failed rather than never.
            complete(texture, false);
        } else {
            // This pass is recorded ahead of the capture record, so the camera's pixels are drawn
            // by the time they are read. The frame buffer is asked for afterwards.
            scene->renderWithCamera(camera);
            FrameBuffer* frameBuffer = camera->getFrameBufferObject();
            auto* view = dynamic_cast<GLView*>(Director::getInstance()->getOpenGLView());
            const dmath::Size frame = view ? view->getFrameSize() : Director::getInstance()->getWinSizeInPixels();
            writeCaptureRecord(texture, frameBuffer ? frameBuffer->getProxy() : nullptr,
                               frameBuffer ? static_cast<float>(frameBuffer->getWidth()) : frame.width,
                               frameBuffer ? static_cast<float>(frameBuffer->getHeight()) : frame.height, scale, outputPath,
                               quality);
        }
        camera->release();
    });
    return texture;
}

void ScreenShot::writeCaptureRecord(Texture2D* texture, FrameBufferProxy* frameBuffer, float width, float height,
                                    float scale, const std::string& outputPath, int quality) {
    Director* director = Director::getInstance();
    std::uint8_t* record =
        beginCommandRecord(*director->getCommandBuffer(), ScreenShotRecord::kSize, ScreenShotRecord::kId, 0);
    // Without a record the render thread would never answer, so the request is completed as failed
    // on the spot.
    if (!record) {
        complete(texture, false);
        return;
    }
    std::string path = startupPath(outputPath);
    // The path needs one byte for its closing NUL, so at most 259 bytes fit. A longer one is
    // dropped: the capture goes on and fills the texture, but no file is written.
    if (path.size() >= ScreenShotRecord::kPathBytes) {
        logError("ERROR: ScreenShot:save file path:%s is longer than 255", path.c_str());
        path.clear();
    }
    writeCommandField(record, ScreenShotRecord::kProxy, proxy_);
    writeCommandField(record, ScreenShotRecord::kTexture, texture);
    writeCommandField(record, ScreenShotRecord::kFrameBuffer, frameBuffer);
    writeCommandField(record, ScreenShotRecord::kWidth, width);
    writeCommandField(record, ScreenShotRecord::kHeight, height);
    std::memset(record + ScreenShotRecord::kPath, 0, ScreenShotRecord::kPathBytes);
    std::memcpy(record + ScreenShotRecord::kPath, path.data(), path.size());
    // Clamped to fit one byte: -5 becomes 0 and 300 becomes 255.
    record[ScreenShotRecord::kQuality] = static_cast<std::uint8_t>(quality < 0 ? 0 : quality > 255 ? 255 : quality);
    writeCommandField(record, ScreenShotRecord::kScale, scale);
    director->postRenderQueueFlush(false, false);
}

// Ends a request on the game thread. The loaded flag speaks of the texture and writeFailure of the
// file, so a texture can be loaded although its file was not written.
void ScreenShot::complete(Texture2D* texture, bool loaded, const std::string& writeFailure) {
    if (loaded)
        texture->takeTwinResult(*texture->getProxy(), false, false);
    else
        texture->setResState(Texture2D::kResFailed);
    Callback callback;
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->texture != texture) continue;
        // Moved out and the entry erased before the call, so a callback that starts another
        // request does not disturb this loop.
        callback = std::move(it->callback);
        if (!writeFailure.empty())
            logError("ERROR: ScreenShot: %s, py stack:\n: %s", writeFailure.c_str(), it->scriptStack.c_str());
        pending_.erase(it);
        break;
    }
    // A failed write hands the callback null. Otherwise it gets the texture, whose state shows
    // whether the capture loaded.
    if (callback) callback(writeFailure.empty() ? texture : nullptr);
    texture->release();
    // Matches the retain in request(). It comes last because it may drop the last reference, after
    // which no member may be touched.
    release();
}

// ---- record 45 ----

namespace {

// Copies everything out of the record, as the capture runs later, when the queue is drawn, and
// must not depend on the record's memory.
std::uint32_t RCMD_ScreenShotCapture_impl(const std::uint8_t* record) {
    using R = ScreenShotRecord;
    auto* proxy = readCommandField<ScreenShotProxy*>(record, R::kProxy);
    auto* texture = readCommandField<Texture2D*>(record, R::kTexture);
    if (!proxy || !texture) return R::kSize;
    auto* frameBuffer = readCommandField<FrameBufferProxy*>(record, R::kFrameBuffer);
    // Sizes travel as floats and are cut to whole pixels: 1919.5 becomes 1919.
    const int width = static_cast<int>(readCommandField<float>(record, R::kWidth));
    const int height = static_cast<int>(readCommandField<float>(record, R::kHeight));
    const char* text = reinterpret_cast<const char*>(record + R::kPath);
    const std::string path(text, strnlen(text, R::kPathBytes));
    const int quality = record[R::kQuality];
    const float scale = readCommandField<float>(record, R::kScale);
    // Each record its own command, after every other command of the queue.
    auto* command = new CustomCommand();
    command->init(FLT_MAX);
    command->func = [proxy, texture, frameBuffer, width, height, scale, path, quality] {
        proxy->onCapture(texture, frameBuffer, width, height, scale, path, quality);
    };
    RenderQueues* queues = RenderQueues::getInstance();
    // The queued command uses the twin after this handler has returned, so it gets a reference of
    // its own, passed along with the temporary command.
    proxy->retain();
    queues->addTempCommand(command, proxy);
    queues->addCommand(command);
    return R::kSize;
}

void installScreenShotCommandHandler() { installCommandHandler(ScreenShotRecord::kId, &RCMD_ScreenShotCapture_impl); }

}  // namespace

void ensureScreenShotCommandHandler() { installCommandHandlersOnce(&installScreenShotCommandHandler); }

}  // namespace engine
