// Loading a particle file into the system and its twin: at once, or read by the load worker and
// applied on the game thread; then the texture from a file, an inline image or a sprite frame.
#include <cfloat>
#include <memory>

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "files/PlistValue.h"
#include "particles2d/ParticleDictionary.h"
#include "particles2d/ParticleFileText.h"
#include "particles2d/ParticleSystem.h"
#include "particles2d/ParticleSystemProxy.h"

namespace engine {

using namespace particle_file;

namespace {

constexpr const char* kSource = "engine\\2d\\CCParticleSystem";
constexpr int kParticleTextureUsage = 5;
// Key-frame values per system (particles x frames) the twin is allowed to hold.
constexpr std::int64_t kMaxKeyFrameSlots = std::int64_t(1) << 22;

Color4F readColor(const ValueMap& map, const char* prefix) {
    const std::string p = prefix;
    return {readFloat(map, (p + "Red").c_str()), readFloat(map, (p + "Green").c_str()),
            readFloat(map, (p + "Blue").c_str()), readFloat(map, (p + "Alpha").c_str())};
}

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
        retain();
        ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue(
            [job] {
                job->dictionary = FileUtils::getInstance()->getValueMapFromFileThreadSafe(job->fullPath);
                if (job->dictionary.empty())
                    logResError(kSource, "engine::ParticleSystem::loadFileTask", "ERROR_RES", job->fullPath.c_str(),
                                kResParsing, "file not get success!");
                else
                    job->loaded = true;
            },
            [this, job](void*) {
                if (job->loaded && initWithDictionary(job->dictionary)) {
                    loadState_ = 2;
                    initTexture(job->dictionary, job->directory, job->useExistFrame);
                } else {
                    // Unreadable or rejected: the load ends failed and says so once.
                    loadState_ = 3;
                    resState_ = 3;
                    notifyAsyncResult();
                }
                release();
            });
        return true;
    }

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

bool ParticleSystem::initWithDictionary(const ValueMap& d) {
    std::int32_t count = readInt(d, "maxParticles");
    const Value* frames = d.find("frames");
    const std::int32_t frameCount = frames ? std::int32_t(frames->asValueMap().size()) : 0;
    params_.emitterMode = readInt(d, "emitterType");
    if (count < 0) {
        logError("ParticleSystem: maxParticles %d refused in %s", count, plistFile_.c_str());
        return false;
    }
    if (count > kMaxParticles) {
        logError("ParticleSystem: maxParticles %d capped at %d in %s", count, kMaxParticles, plistFile_.c_str());
        count = kMaxParticles;
    }
    if (std::int64_t(count) * frameCount > kMaxKeyFrameSlots) {
        logError("ParticleSystem: %d key frames for %d particles refused in %s", frameCount, count, plistFile_.c_str());
        return false;
    }
    if (!allocateParticles(count, frameCount)) return false;
    configName_ = readString(d, "configName");
    params_.angle = readFloat(d, "angle");
    params_.angleVar = readFloat(d, "angleVariance");
    duration_ = readFloat(d, "duration");
    const bool integerKeys = !configName_.empty();
    blendFunc_.src = integerKeys ? std::uint32_t(std::int32_t(readFloat(d, "blendFuncSource")))
                                 : std::uint32_t(readInt(d, "blendFuncSource"));
    blendFunc_.dst = std::uint32_t(readInt(d, "blendFuncDestination"));
    params_.startColor = readColor(d, "startColor");
    params_.startColorVar = readColor(d, "startColorVariance");
    params_.endColor = readColor(d, "finishColor");
    params_.endColorVar = readColor(d, "finishColorVariance");
    params_.startSize = readFloat(d, "startParticleSize");
    params_.startSizeVar = readFloat(d, "startParticleSizeVariance");
    params_.endSize = readFloat(d, "finishParticleSize");
    params_.endSizeVar = readFloat(d, "finishParticleSizeVariance");
    params_.posVarX = readFloat(d, "sourcePositionVariancex");
    params_.posVarY = readFloat(d, "sourcePositionVariancey");
    params_.startSpin = readFloat(d, "rotationStart");
    params_.startSpinVar = readFloat(d, "rotationStartVariance");
    if (d.contains("rotationEnd")) {
        params_.endSpin = readFloat(d, "rotationEnd");
        params_.endSpinVar = readFloat(d, "rotationEndVariance");
    }
    params_.life = readFloat(d, "particleLifespan");
    params_.lifeVar = readFloat(d, "particleLifespanVariance");
    const float rate = readFloat(d, "emissionRate");
    emissionRate_ = d.contains("emissionRate") && rate > FLT_MIN ? rate : float(totalParticles_) / params_.life;
    return proxy_->initWithDictionary(d, params_, emissionRate_, integerKeys);
}

bool ParticleSystem::initImageData(const std::string& data, const std::string& textureName) {
    if (data.empty()) return false;
    std::vector<std::uint8_t> bytes;
    if (!inflateInlineImage(data, bytes)) return false;
    Image image;
    if (!image.initWithImageData(bytes.data(), bytes.size())) return false;
    Texture2D* texture = TextureCache::getInstance()->addImageFromImage(&image, plistFile_ + textureName);
    if (!texture) return false;
    setTexture(texture);
    tagParticleTexture(texture);
    return true;
}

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
            retain();
            TextureCache::getInstance()->addImageAsyncTextureSync(name, false, [this, name, directory, data](Texture2D* t) {
                finishTextureLoad(t, name, directory, data);
                release();
            });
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
    if (!hasData) return true;
    initImageData(data, name);
    if (texture_) return true;
    logError("Error: ParticleSystemQuad:system without textureImageData in dir:%s", directory.c_str());
    return false;
}

}  // namespace engine
