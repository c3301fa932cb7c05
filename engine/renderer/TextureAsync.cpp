#include "engine/renderer/TextureAsync.h"

#include <utility>

#include "engine/base/Configuration.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kSource = "CCTextureCache";

struct AsyncRequest {
    std::string fullPath;
    TextureAsyncCallback callback;
    Image* image = nullptr;
    bool loadSuccess = false;
    std::shared_ptr<AsyncScriptCallback> script;
    int argument = 0;
    int pixelFormat = 0;
    int priority = 0;
    bool lowRes = false;
    bool premultiply = true;

    ~AsyncRequest() {
        if (image) image->release();
    }
    void callBack(Texture2D* texture) const {
        if (script) script->call(texture, argument);
        if (callback) callback(texture);
    }
};

using RequestPtr = std::shared_ptr<AsyncRequest>;

std::string fullPathOf(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return files ? files->fullPathForFilename(path) : std::string();
}

// Upload format: RGB888 for ETC1 images whose alpha half was split off, else the request's.
PixelFormat uploadFormatOf(const AsyncRequest& request) {
    if (request.image->getFileType() == Image::Format::ETC) return PixelFormat::RGB888;
    return static_cast<PixelFormat>(request.pixelFormat);
}

// Completions go through the file utilities' main-thread queue (with its per-frame budget);
// the game scheduler takes them where there are no file utilities.
void postToGameThread(std::function<void()> step) {
    if (FileUtils* files = FileUtils::getInstance())
        files->performFunctionInMainThread(std::move(step));
    else
        postToGameScheduler(std::move(step));
}

// Posts the completion once: after the decode, or when the worker drops the task unrun.
struct CompletionGuard {
    std::function<void()> complete;
    ~CompletionGuard() { post(); }
    void post() {
        if (complete) postToGameThread(std::exchange(complete, nullptr));
    }
};

// Render thread: pixels into the new texture's twin; a failed upload drops the cache entry
// and marks the texture failed.
void postNewTextureUpload(Texture2D* texture, const RequestPtr& request) {
    texture->lruRetain();  // until the upload's outcome is back on the game thread
    Texture2DProxy* twin = texture->getProxy();
    // The request goes back to the game thread, where its script callable may be dropped.
    ThreadTaskManager::getInstance()->postRenderTask([twin, texture, request]() mutable {
        twin->setSourceImageFormat(static_cast<std::uint8_t>(request->image->getFileType()));
        const bool uploaded = twin->initWithImage(request->image, uploadFormatOf(*request), false);
        const int error = twin->getLastError();
        request->image->release();
        request->image = nullptr;
        getGameScheduler()->performFunctionInGameThread([texture, request = std::move(request), uploaded, error] {
            if (!uploaded) {
                log("Engine: addImageAsyncCallBack err=%d, name=%s\n", error, request->fullPath.c_str());
                texture->setResState(Texture2D::kResFailed);
                if (TextureCache* cache = TextureCache::getInstance())
                    cache->removeTextureForKeyIfHolds(request->fullPath, texture);
            }
            texture->release();
        });
    });
}

// A texture made for a decoded image, or null when it or its twin cannot be made.
Texture2D* makeTexture(const AsyncRequest& request) {
    auto* texture = new Texture2D();
    if (!texture->initProxy()) {
        texture->release();
        return nullptr;
    }
    const Image& image = *request.image;
    PixelFormat format = uploadFormatOf(request);
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) format = image.getRenderFormat();
    texture->setInfo(image.getWidth(), image.getHeight(),
                     {static_cast<float>(image.getWidth()), static_cast<float>(image.getHeight())}, format,
                     image.hasPremultipliedAlpha(), image.getNumberOfMipmaps() > 1,
                     static_cast<std::uint8_t>(image.getFileType()));
    return texture;
}

void completeRequest(const RequestPtr& request) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* cached = cache ? cache->getTextureForKey(request->fullPath) : nullptr;
    if (!cached && request->loadSuccess && cache) {
        if (Texture2D* texture = makeTexture(*request)) {
            texture->setResState(Texture2D::kResLoaded);
            cache->addUserTexture(texture, request->fullPath);
            texture->release();  // the cache's entry holds it now
            postNewTextureUpload(texture, request);
            request->callBack(texture);
            return;
        }
    }
    if (!cached) {
        logResError(kSource, "engine::TextureCache::addImageAsyncCallBack", "ERROR_RES", request->fullPath.c_str(),
                    kResLoading, "failed to call TextureCache::addImageAsync!");
    }
    request->callBack(cached);
}

void postRequest(const RequestPtr& request) {
    // The decode borrows the request; the completion holds it (and is dropped on the game thread).
    AsyncRequest* r = request.get();
    auto decode = [r] {
        r->image = new Image();
        r->loadSuccess = r->image->initWithImageFileThreadSafe(r->fullPath, r->lowRes, r->premultiply, 0);
    };
    enqueueTextureDecode(std::move(decode), [request] { completeRequest(request); }, request->priority > 0);
}

// Cached: the callback at once (the RGB888/RGB565 default is consumed all the same).
bool handOutCached(TextureCache& cache, const std::string& fullPath, const std::function<void(Texture2D*)>& call) {
    Texture2D* cached = cache.getTextureForKey(fullPath);
    if (!cached) return false;
    Texture2D::takeDefaultAlphaPixelFormat();
    call(cached);
    return true;
}

}  // namespace

void enqueueTextureDecode(std::function<void()> decode, std::function<void()> complete, bool urgent) {
    auto guard = std::make_shared<CompletionGuard>();
    guard->complete = std::move(complete);
    auto task = [guard, decode = std::move(decode)] {
        decode();
        guard->post();
    };
    ThreadTaskManager::getInstance()->getIOTextureThreadTasks()->enqueue(std::move(task), {}, nullptr, urgent);
}

void addImageAsync(TextureCache& cache, const std::string& path, TextureAsyncCallback callback, int priority) {
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty()) {
        logResError(kSource, "engine::TextureCache::addImageAsync", "ERROR_RES", path.c_str(), kResLoading,
                    "addImageAsync texture file not exist!");
        return;
    }
    if (handOutCached(cache, fullPath, [&](Texture2D* texture) {
            if (callback) callback(texture);
        }))
        return;
    auto request = std::make_shared<AsyncRequest>();
    request->fullPath = fullPath;
    request->callback = std::move(callback);
    request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    request->priority = priority;
    postRequest(request);
}

void addImageAsyncPy(TextureCache& cache, const std::string& path, std::shared_ptr<AsyncScriptCallback> callable,
                     int argument, bool lowRes, int priority) {
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty()) {
        logResError(kSource, "engine::TextureCache::addImageAsync", "ERROR_RES", path.c_str(), kResLoading,
                    "addImageAsync py texture file not exist!");
        return;
    }
    if (cache.getTextureForKey(fullPath)) {
        if (callable) handOutCached(cache, fullPath, [&](Texture2D* texture) { callable->call(texture, argument); });
        return;
    }
    auto request = std::make_shared<AsyncRequest>();
    request->fullPath = fullPath;
    request->script = std::move(callable);
    request->argument = argument;
    request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    request->priority = priority;
    request->lowRes = lowRes;
    request->premultiply = Configuration::getInstance()->isImageNeedPremultipliedAlpha();
    postRequest(request);
}

}  // namespace engine
