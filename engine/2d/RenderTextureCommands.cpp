// The render-texture records on the render thread, and the completions of saves and captures
// that come back to the game thread. Every record gets commands of its own (temporary, deleted
// by the queues after the frame, each holding the twin), so two records of one kind in a frame
// run with their own arguments.
#include <cstring>
#include <memory>
#include <string>

#include "engine/2d/ActionInstant.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/RenderTextureRecords.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/image/Image.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputListeners.h"

namespace engine {

// A friend of RenderTexture, so that it can reach pendingSaveCallbacks_. Its completions run on
// the game thread and give back the retain taken when the record was written, so every way out of
// them must release the node exactly once.
struct RenderTextureCompletions {
    // Quality counts for JPG and WebP only, and isRGBA for PNG only, where it is negated because
    // the PNG writer's flag has the opposite sense.
    static bool writeImage(Image& image, const std::string& path, int format, bool isRGBA, int quality) {
        switch (format) {
        case kRTFormatPNG: return image.saveImageToPNG(path, !isRGBA);
        case kRTFormatJPG: return image.saveImageToJPG(path, quality);
        case kRTFormatWEBP: return image.saveImageToWebp(path, quality);
        case kRTFormatBMP: return image.saveImageToBmp(path);
        default: return false;
        }
    }

    // Game thread: writes the file, then runs the save's callback at the next
    // "director_after_draw" (with the interpreter lock) and gives the node back.
    static void saved(RenderTexture* node, Image* image, const std::string& path, int format, bool isRGBA, int quality) {
        // An empty path marks a save already refused and logged by saveToFile, so nothing is
        // written or reported again.
        if (!path.empty()) {
            if (!image)
                logError("ERROR: RenderTexture::saveToFile: reading back %s failed", path.c_str());
            else if (!writeImage(*image, path, format, isRGBA, quality))
                logError("ERROR: RenderTexture::saveToFile: writing %s failed", path.c_str());
        }
        if (image) image->release();
        CallFunc* callback = nullptr;
        // The front entry belongs to this save, since saves complete in the order they were
        // written. It is popped even when the file failed, or later saves would get the wrong
        // callback.
        if (!node->pendingSaveCallbacks_.empty()) {
            callback = node->pendingSaveCallbacks_.front();
            node->pendingSaveCallbacks_.pop_front();
        }
        if (!callback) {
            node->release();
            return;
        }
        EventDispatcher* dispatcher = EventDispatcher::getInstance();
        // The listener has to remove itself after one run, but its pointer exists only once create
        // has returned. The shared cell is captured empty and filled just below, before the
        // listener is registered.
        auto self = std::make_shared<EventListenerCustom*>(nullptr);
        auto* listener = EventListenerCustom::create("director_after_draw", [node, callback, self](EventCustom*) {
            Director* director = Director::getInstance();
            // The lock is taken only if it is not held yet, and given back last, so releasing the
            // callback and the node also happens under it.
            const bool takeLock = !director->isPythonLockHeld();
            if (takeLock) director->acquirePythonLock();
            callback->execute();
            callback->release();
            EventDispatcher::getInstance()->removeEventListener(*self);
            node->release();
            if (takeLock) director->releasePythonLock();
        });
        *self = listener;
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    static void captured(RenderTexture* node, int mode, Image* image, int width, int height,
                         RenderTextureCaptureCallback callback) {
        // Autorelease puts off giving back captureImage's reference, so the node is not destroyed
        // in the middle of this call.
        node->autorelease();
        if (mode == 1 && !image) {
            logError("%s %d. image is null.", "RenderTexture::captureImage", __LINE__);
            return;
        }
        if (!callback) {
            logError("%s %d. captureCallFunc is null.", "RenderTexture::captureImage", __LINE__);
            if (image) image->release();
            return;
        }
        // True from the callback means it is done with the image, which is released here; false
        // leaves the reference with the callback. In modes other than 1 the image is null and only
        // the sizes tell the result.
        if (callback(mode, image, width, height) && image) image->release();
    }
};

namespace {

// The twin's pointer sits at byte 4 in each record handled here. The handlers skip a record whose
// twin is null but still return its size.
RenderTextureProxy* proxyOf(const std::uint8_t* record) { return readCommandField<RenderTextureProxy*>(record, 4); }

// A command of this record, held by the queues until the end of the frame together with the twin.
void addCommand(RenderTextureProxy* proxy, float globalZ, std::function<void()> action) {
    auto* command = new CustomCommand();
    command->init(globalZ);
    command->func = std::move(action);
    RenderQueues* queues = RenderQueues::getInstance();
    // The action holds a bare pointer to the twin, so this reference, handed over with the
    // temporary command, is what keeps the twin alive until the queues drop the command.
    proxy->retain();
    queues->addTempCommand(command, proxy);
    queues->addCommand(command);
}

dmath::Mat4 readMatrix(const std::uint8_t* record, std::uint32_t offset) {
    return readCommandField<dmath::Mat4>(record, offset);
}

std::uint32_t RCMD_RenderTextureBegin_impl(const std::uint8_t* record) {
    using R = RenderTextureBeginRecord;
    RenderTextureProxy* proxy = proxyOf(record);
    if (!proxy) return R::kSize;
    RenderQueues* queues = RenderQueues::getInstance();
    if (record[R::kGroup]) {
        // The group command goes into the queue that is current now, and only then is its own
        // queue pushed; the other way round, the group would end up inside itself. With
        // kGroupFirst it gets -10000, ahead of ordinary global z values; otherwise it takes the
        // node's own.
        auto* group = new GroupCommand();
        group->init(record[R::kGroupFirst] ? -10000.0f : readCommandField<float>(record, R::kGlobalZ));
        proxy->retain();
        queues->addCommand(group);
        queues->addTempCommand(group, proxy);
        queues->pushGroup(group->getRenderQueueID());
    }
    const dmath::Mat4 projection = readMatrix(record, R::kProjection), modelView = readMatrix(record, R::kModelView);
    float rect[4];
    std::memcpy(rect, record + R::kFullRect, sizeof rect);
    const bool keepMatrix = record[R::kKeepMatrix] != 0;
    // Within the group, -9999 puts this command and the clears in front and 9999 puts onEnd at the
    // back, so drawing meant for the texture needs a global z between the two. Begin and clear
    // share one value and rely on keeping the order in which they were added.
    addCommand(proxy, -9999.0f, [proxy, projection, modelView, rect, keepMatrix] {
        proxy->onBegin(projection, modelView, Rect(rect[0], rect[1], rect[2], rect[3]), keepMatrix);
    });
    return R::kSize;
}

std::uint32_t RCMD_RenderTextureEnd_impl(const std::uint8_t* record) {
    using R = RenderTextureEndRecord;
    RenderTextureProxy* proxy = proxyOf(record);
    if (!proxy) return R::kSize;
    // This must be queued before the group is drawn below, or the drawing would run without its
    // onEnd.
    addCommand(proxy, 9999.0f, [proxy] { proxy->onEnd(); });
    if (record[R::kRenderNow]) {
        // Drawn now, so saves and captures written after the end read finished content.
        RenderQueues* queues = RenderQueues::getInstance();
        // The current queue is still the one begin pushed, so the sort covers the texture's own
        // commands, onBegin and onEnd included.
        queues->getRenderQueue(queues->getCurrentQueueId()).sort(RenderQueues::isStableSortTransparent());
        queues->renderCurrentGroup(false);
        // The bottom entry of the stack is never popped, so later commands still have a queue to
        // go to.
        if (queues->getGroupStackSize() > 1) queues->popGroup();
    }
    return R::kSize;
}

std::uint32_t RCMD_RenderTextureClear_impl(const std::uint8_t* record) {
    using R = RenderTextureClearRecord;
    RenderTextureProxy* proxy = proxyOf(record);
    if (!proxy) return R::kSize;
    const std::uint32_t flags = readCommandField<std::uint32_t>(record, R::kFlags);
    // An array cannot be returned by value; the struct lets the four floats be read in one go and
    // copied into the action.
    struct Colour {
        float c[4];
    };
    const Colour colour = readCommandField<Colour>(record, R::kColour);
    const float depth = readCommandField<float>(record, R::kDepth);
    const int stencil = readCommandField<std::int32_t>(record, R::kStencil);
    addCommand(proxy, -9999.0f, [proxy, flags, colour, depth, stencil] { proxy->onClear(flags, colour.c, depth, stencil); });
    return R::kSize;
}

std::uint32_t RCMD_RenderTextureClearDepth_impl(const std::uint8_t* record) {
    using R = RenderTextureClearDepthRecord;
    RenderTextureProxy* proxy = proxyOf(record);
    if (!proxy) return R::kSize;
    const float depth = readCommandField<float>(record, R::kDepth);
    addCommand(proxy, -9999.0f, [proxy, depth] { proxy->onClearDepth(depth); });
    return R::kSize;
}

std::uint32_t RCMD_RenderTextureSaveToFile_impl(const std::uint8_t* record) {
    using R = RenderTextureSaveRecord;
    RenderTextureProxy* proxy = proxyOf(record);
    if (!proxy) return R::kSize;
    const char* text = reinterpret_cast<const char*>(record + R::kPath);
    // The length is bounded by the field, so the read stays inside the record. The string is
    // copied because the action runs later than this handler.
    std::string path(text, strnlen(text, R::kPathBytes));
    const int quality = record[R::kQuality], format = record[R::kFormat];
    const bool isRGBA = record[R::kIsRGBA] != 0, reverse = record[R::kReversePremultiply] != 0;
    addCommand(proxy, readCommandField<float>(record, R::kGlobalZ), [proxy, path, quality, format, isRGBA, reverse] {
        Image* image = proxy->newImage(true, reverse);
        // saveToFile's retain keeps the node alive up to its completion, so owner can be read here
        // and passed on as a bare pointer. The same holds for captures.
        RenderTexture* node = proxy->owner;
        Director::getInstance()->getScheduler()->performFunctionInGameThread(
            [node, image, path, format, isRGBA, quality] {
                RenderTextureCompletions::saved(node, image, path, format, isRGBA, quality);
            });
    });
    return R::kSize;
}

std::uint32_t RCMD_RenderTextureCapture_impl(const std::uint8_t* record) {
    using R = RenderTextureCaptureRecord;
    RenderTextureProxy* proxy = proxyOf(record);
    if (!proxy) return R::kSize;
    const int mode = readCommandField<std::int32_t>(record, R::kMode);
    const bool flip = record[R::kFlip] != 0;
    auto* userData = readCommandField<std::uint8_t*>(record, R::kUserData);
    const auto callback = readCommandField<RenderTextureCaptureCallback>(record, R::kCallback);
    const auto bufferSize = static_cast<std::size_t>(readCommandField<std::uint64_t>(record, R::kBufferSize));
    addCommand(proxy, readCommandField<float>(record, R::kGlobalZ), [proxy, mode, flip, userData, callback, bufferSize] {
        Image* image = nullptr;
        int width = 0, height = 0;
        if (mode == 1) {
            image = proxy->newImage(flip, true);
            if (image) width = image->getWidth(), height = image->getHeight();
        } else if (mode == 0) {
            // This fills the caller's own buffer and reports the size through width and height. A
            // mode that is neither 0 nor 1 reads nothing, and its callback gets a null image and 0
            // x 0.
            proxy->newImageDataQuick(width, height, flip, userData, bufferSize);
        }
        RenderTexture* node = proxy->owner;
        Director::getInstance()->getScheduler()->performFunctionInGameThread([node, mode, image, width, height, callback] {
            RenderTextureCompletions::captured(node, mode, image, width, height, callback);
        });
    });
    return R::kSize;
}

void installRenderTextureCommandHandlers() {
    installCommandHandler(render_texture_command::kBegin, &RCMD_RenderTextureBegin_impl);
    installCommandHandler(render_texture_command::kEnd, &RCMD_RenderTextureEnd_impl);
    installCommandHandler(render_texture_command::kClear, &RCMD_RenderTextureClear_impl);
    installCommandHandler(render_texture_command::kClearDepth, &RCMD_RenderTextureClearDepth_impl);
    installCommandHandler(render_texture_command::kSaveToFile, &RCMD_RenderTextureSaveToFile_impl);
    installCommandHandler(render_texture_command::kCapture, &RCMD_RenderTextureCapture_impl);
}

}  // namespace

// initProxy calls this for every node, and the handlers are installed just once however many are
// made.
void ensureRenderTextureCommandHandlers() { installCommandHandlersOnce(&installRenderTextureCommandHandlers); }

}  // namespace engine
