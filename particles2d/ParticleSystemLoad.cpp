// Loading a particle file into the system and its twin: at once, or read by the load worker and
// applied on the game thread; then the texture from a file, an inline image or a sprite frame.
#include <memory>

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "files/PlistValue.h"
#include "particles2d/ParticleDictionary.h"
#include "particles2d/ParticleFileCheck.h"
#include "particles2d/ParticleFileText.h"
#include "particles2d/ParticleSystem.h"
#include "particles2d/ParticleSystemKeys.h"
#include "particles2d/ParticleSystemProxy.h"

namespace engine {

using namespace particle_file;

namespace {

constexpr const char* kSource = "engine\\2d\\CCParticleSystem";
constexpr int kParticleTextureUsage = 5;


// Carries one asynchronous load from the worker to the game thread. Both tasks hold it by shared
// pointer, so it lives until the later of them is gone. The worker fills dictionary and loaded,
// and the completion reads them afterwards, so the two sides do not use it at the same time.
struct ParticleLoadJob {
    ValueMap dictionary;
    std::string fullPath;
    std::string directory;
    bool useExistFrame = false;
    bool loaded = false;
};

void tagParticleTexture(Texture2D* texture) {
    if (texture) texture->setUsageType(kParticleTextureUsage, true);
}

void logWithoutTexture(const std::string& name, const std::string& directory) {
    if (!name.empty())
        logError("Error: ParticleSystemQuad:%s system without a texture", name.c_str());
    else
        logError("Error: ParticleSystemQuad:system without a texture in dir:%s", directory.c_str());
}

}  // namespace

// Loads at once or through the worker, depending on isAsyncEnabled(). In the asynchronous case
// true means only that the read was queued; the outcome shows later in loadState_, where 2 stands
// for an applied dictionary and 3 for a failed one. In the direct case the result also covers the
// texture.
bool ParticleSystem::initWithFile(const std::string& path, bool useExistFrame) {
    // A twin that has seen a record may be in use on the render thread: its arrays stay.
    if (twinInUse_) {
        logError("ParticleSystem: %s not loaded, the system has already run", path.c_str());
        return false;
    }
    if (!initProxy()) return false;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        logResError(kSource, "engine::ParticleSystem::initWithFile", "ERROR_RES", path.c_str(), kResLoading,
                    "file not found!");
        return false;
    }
    // Set before anything is parsed, because the reports name this path and initImageData builds
    // its cache key from it.
    plistFile_ = fullPath;
    setName(particleNodeName(path));
    const std::string directory = particleFileDirectory(path);
    isActive_ = true;
    loadState_ = 0;
    asyncNoticeSent_ = false;

    if (isAsyncEnabled()) {
        auto job = std::make_shared<ParticleLoadJob>();
        job->fullPath = fullPath;
        job->directory = directory;
        job->useExistFrame = useExistFrame;
        // Keeps the system alive while the worker reads; the completion gives this reference back
        // on success and failure alike.
        retain();
        ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue(
            [job] {
                // The worker touches the job and not the system, whose fields belong to the game
                // thread.
                job->dictionary = FileUtils::getInstance()->getValueMapFromFileThreadSafe(job->fullPath);
                if (job->dictionary.empty())
                    logResError(kSource, "engine::ParticleSystem::loadFileTask", "ERROR_RES", job->fullPath.c_str(),
                                kResParsing, "file not get success!");
                else
                    job->loaded = true;
            },
            [this, job](void*) {
                LoadRecord record("async: particle2d:initWithFile:" + job->fullPath + "\n");
                if (job->loaded && initWithDictionary(job->dictionary)) {
                    // State 2 is reached before the texture is there, so it tells that the
                    // parameters and arrays are ready, not that the system can be drawn.
                    loadState_ = 2;
                    initTexture(job->dictionary, job->directory, job->useExistFrame);
                } else {
                    // Unreadable or rejected: the load ends failed and says so once.
                    loadState_ = 3;
                    resState_ = 3;
                    notifyAsyncResult();
                }
                // Has to stay last: this may be the final reference, after which no member may be
                // touched.
                release();
            });
        return true;
    }

    LoadRecord record("particle2d:initWithFile:" + path + "\n");
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFileThreadSafe(fullPath);
    if (dictionary.empty()) {
        logErrorDebug("Particles: file not found:%s", plistFile_.c_str());
        return false;
    }
    if (!initWithDictionary(dictionary)) {
        loadState_ = 3;
        return false;
    }
    loadState_ = 2;
    return initTexture(dictionary, directory, useExistFrame);
}

// Reads into a copy of the current parameters, so a file refused by readParticleSystemKeys leaves
// params_ as it was. The arrays are allocated before the twin reads its own part of the
// dictionary. A failed allocation returns with the new params_ in place but the old duration,
// blend and rate.
bool ParticleSystem::initWithDictionary(const ValueMap& d) {
    reportParticleFileMistakes(d, plistFile_);
    ParticleSystemKeys keys;
    keys.params = params_;
    if (!readParticleSystemKeys(d, plistFile_, keys)) return false;
    params_ = keys.params;
    if (!allocateParticles(keys.count, keys.frameCount)) return false;
    configName_ = keys.configName;
    duration_ = keys.duration;
    blendFunc_ = {keys.blendSrc, keys.blendDst};
    emissionRate_ = keys.emissionRate;
    return proxy_->initWithDictionary(d, params_, emissionRate_, !configName_.empty());
}

// Inflates and decodes an image embedded in the particle file and makes it the texture. It returns
// false, leaving the current texture alone, when the data is empty, does not inflate, does not
// decode or gives no texture.
bool ParticleSystem::initImageData(const std::string& data, const std::string& textureName) {
    if (data.empty()) return false;
    std::vector<std::uint8_t> bytes;
    if (!inflateInlineImage(data, bytes)) return false;
    auto* image = new Image();
    Texture2D* texture = image->initWithImageData(bytes.data(), bytes.size())
                             ? TextureCache::getInstance()->addImageFromImage(image, plistFile_ + textureName)
                             : nullptr;
    image->release();  // the upload holds its own reference
    if (!texture) return false;
    setTexture(texture);
    tagParticleTexture(texture);
    return true;
}

// Ends an asynchronous texture load: the loaded texture is preferred, then the inline image. A
// texture the system already had also counts as success, as the check is on texture_ and not on
// the argument. With none at all the load is marked failed and its listener told.
void ParticleSystem::finishTextureLoad(Texture2D* texture, const std::string& name, const std::string& directory,
                                       const std::string& imageData) {
    if (texture) {
        setTexture(texture);
        tagParticleTexture(texture);
    } else if (!imageData.empty() && !initImageData(imageData, name)) {
        logError("Error: ParticleSystemQuad: initImageData failed:%s", directory.c_str());
    }
    if (texture_) return;
    logWithoutTexture(name, directory);
    resState_ = 3;
    notifyAsyncResult();
}

// Finds the texture by one of three routes: an asynchronous file load, a direct file load, or an
// existing sprite frame by name. The file routes fall back on the inline image when the file gives
// nothing. On the asynchronous route true may only mean that a load is under way.
bool ParticleSystem::initTexture(const ValueMap& d, const std::string& directory, bool useExistFrame) {
    opacityModifyRGB_ = false;
    const std::string given = readString(d, "textureFileName");
    const std::string name = particleTextureName(given, directory);
    const bool hasData = d.contains("textureImageData");
    const std::string data = readString(d, "textureImageData");
    auto fromData = [&] {
        if (!initImageData(data, name)) logError("Error: ParticleSystemQuad: initImageData failed:%s", directory.c_str());
    };

    if (!useExistFrame && isAsyncEnabled()) {
        if (!name.empty()) {
            // This reference is returned exactly once, either by the completion or by the fallback
            // below it.
            retain();
            // A file that does not resolve is answered at once, without the completion.
            auto completed = std::make_shared<bool>(false);
            Texture2D* pending = TextureCache::getInstance()->addImageAsyncTextureSync(
                name, false, [this, name, directory, data, completed](Texture2D* t) {
                    *completed = true;
                    finishTextureLoad(t, name, directory, data);
                    release();
                });
            // Both tests are needed. The completion may already have run inside the call, and
            // finishing again here would release the system twice.
            if (!pending && !*completed) {
                finishTextureLoad(nullptr, name, directory, data);
                release();
            }
            return true;
        }
        if (hasData) fromData();
        if (texture_) return true;
        // Neither a name nor usable data: the load ends failed instead of waiting forever.
        if (!hasData) logWithoutTexture(name, directory);
        resState_ = 3;
        notifyAsyncResult();
        return false;
    }

    if (!useExistFrame) {
        if (!name.empty()) {
            FileUtils* files = FileUtils::getInstance();
            // A missing file is not final here, since inline data may still supply the image, so
            // the popup is held back for this one load and the earlier setting put back
            // afterwards.
            const bool popup = files->isPopupNotify();
            files->setPopupNotify(false);
            Texture2D* texture = TextureCache::getInstance()->addImage(name, false);
            files->setPopupNotify(popup);
            if (texture) {
                setTexture(texture);
                tagParticleTexture(texture);
            }
        }
        if (!texture_ && hasData) {
            if (data.empty()) logError("textureData can't be empty in dir:%s", directory.c_str());
            fromData();
        }
        if (texture_) return true;
        logWithoutTexture(name, directory);
        return false;
    }

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Looks up the name joined with the directory first, then the name as written in the file, and
    // skips the second lookup when both are equal.
    if (SpriteFrame* frame = frames->getSpriteFrameByName(name)) {
        setSpriteFrame(frame);
        return true;
    }
    if (given != name) {
        if (SpriteFrame* frame = frames->getSpriteFrameByName(given)) {
            setSpriteFrame(frame);
            return true;
        }
        logError("Error : spriteFrame:%s or :%s not exist!", name.c_str(), given.c_str());
    } else {
        logError("Error : spriteFrame:%s not exist!", name.c_str());
    }
    // A missing frame in a file without inline data still returns true, so true on this route is
    // no proof that a texture is set.
    if (!hasData) return true;
    initImageData(data, name);
    if (texture_) return true;
    logError("Error: ParticleSystemQuad:system without textureImageData in dir:%s", directory.c_str());
    return false;
}

}  // namespace engine
