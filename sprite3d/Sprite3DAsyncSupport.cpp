/*
 * Holds the steps that asynchronous model loads share between the load worker and the game thread.
 * A task is queued with its completion; inside it, files are decoded to images without touching
 * the texture cache. The decoded images, keyed by texture name, are then turned into cached
 * textures and finally released. The image map owns one reference to each image until that last
 * step.
 */
#include "sprite3d/Sprite3DAsyncSupport.h"

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "files/TextureExtension.h"

namespace engine::async3d {
namespace {

constexpr const char* kSource = "engine/3d/CCSprite3D";
constexpr const char* kSkinTask = "engine::Sprite3D::addSkinAsyncTask";

// The returned image carries its creation reference, which the caller must release; a failed
// decode gives that reference up here and yields null.
Image* tryDecode(const std::string& path, bool lowRes, bool premultiply) {
    auto* image = new Image();
    if (image->initWithImageFileThreadSafe(path, lowRes, premultiply, 0)) return image;
    image->release();
    return nullptr;
}

}  // namespace

bool runOnLoadWorker(std::function<void()> task, std::function<void()> completion) {
    ThreadTasks* worker = ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker);
    // The queue hands its callback a pointer that no completion needs, so the wrapper drops it.
    return worker->enqueue(std::move(task), [completion = std::move(completion)](void*) { completion(); });
}

Image* decodeImage(const std::string& fullPath, bool lowRes, bool premultiply, DecodeReport report) {
    if (Image* image = tryDecode(fullPath, lowRes, premultiply)) return image;
    const std::string ext = FileUtils::getInstance()->getFileExtension(fullPath);
    // A failed ".png" gets no second try, because the changed extension would give the same path
    // again.
    if (ext == ".png") {
        if (report == DecodeReport::kSkin)
            logResError(kSource, kSkinTask, "ERROR_RES", fullPath.c_str(), kResLoading, "WARNING--->can not load png");
        else if (report == DecodeReport::kModel)
            logError("WARNING--->can not load png: %s", fullPath.c_str());
        return nullptr;
    }
    const std::string png = GlobalFunc::ChangeFileExt(fullPath, ".png");
    if (Image* image = tryDecode(png, lowRes, premultiply)) return image;
    if (report == DecodeReport::kSkin)
        logResError(kSource, kSkinTask, "ERROR_RES", "", kResLoading, "WARNING--->can not load %s: %s, \nor png: %s",
                    ext.c_str(), fullPath.c_str(), png.c_str());
    else if (report == DecodeReport::kModel)
        logError("WARNING--->can not load %s: %s, \nor png: %s", ext.c_str(), fullPath.c_str(), png.c_str());
    return nullptr;
}

void makeTextures(const DecodedImages& images, int pixelFormat, bool reload, const char* linePrefix,
                  LoadRecord& record) {
    TextureCache* cache = TextureCache::getInstance();
    for (const auto& [key, image] : images) {
        if (!image) continue;
        if (Texture2D* existing = cache->getTextureForKey(key)) {
            // A reload keeps the texture's present pixel format; the pixelFormat argument counts
            // for new textures only.
            if (reload && existing->initWithImage(image, existing->getPixelFormat(), false))
                record.append(linePrefix + key + "\n");
            continue;
        }
        auto* texture = new Texture2D();
        if (texture->initWithImage(image, static_cast<PixelFormat>(pixelFormat), false)) {
            // Autorelease gives up the creation reference later, so the texture is still alive
            // when the cache receives it.
            texture->autorelease();
            cache->addUserTexture(texture, key);
        } else {
            texture->release();
        }
        record.append(linePrefix + key + "\n");
    }
}

void releaseImages(DecodedImages& images) {
    for (auto& [key, image] : images)
        if (image) image->release();
    // Emptying the map drops the released pointers, so a second call does nothing.
    images.clear();
}

}  // namespace engine::async3d
