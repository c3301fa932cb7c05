// Where an advance sprite's animations come from: sheets, GIFs, sprite-frame lists and
// configurations (synchronous or on worker 0).
#include <algorithm>

#include "spritex/AdvanceSprite.h"
#include "animset/AdvanceSpriteCache.h"
#include "engine/2d/GifSprite.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "spritex/ShaderSpriteFrame.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine\\animset\\AdvanceSprite";

// Makes one animation frame for each list entry, in list order, so a frame's index in the
// animation equals its index in the list. The caller owns the result and hands it to storeOwn.
std::unique_ptr<AdvanceSpriteAnimation> animationOf(const std::vector<SpriteFrame*>& frames) {
    auto animation = std::make_unique<AdvanceSpriteAnimation>();
    for (SpriteFrame* spriteFrame : frames) {
        auto frame = std::make_unique<AdvanceSpriteFrame>();
        frame->setSpriteFrame(spriteFrame);
        if (const auto* shaderFrame = dynamic_cast<const ShaderSpriteFrame*>(spriteFrame)) {
            frame->offsetX = shaderFrame->getAnimOffset().x, frame->offsetY = shaderFrame->getAnimOffset().y;
            frame->keyFrame = shaderFrame->isKeyFrame();
            frame->description = shaderFrame->getFrameDescription();
            frame->setPaletteTexture(shaderFrame->getPalTexture());
        }
        animation->addFrame(std::move(frame));
    }
    return animation;
}

}  // namespace

void AdvanceSprite::addFrames(const std::string& name, const std::string& plist) {
    // Returning before the file is read leaves the existing animation untouched and spares a
    // second parse of the sheet.
    if (findAnimation(name)) return;
    ValueMap sheet;
    {
        LoadRecord record("AdvanceSprite::addFrames getValMap:" + plist + "\n");
        sheet = FileUtils::getInstance()->getValueMapFromFile(plist);
    }
    // An empty map counts as a failed load. Nothing is stored, so the name stays free and a later
    // call can try again.
    if (sheet.empty()) {
        logResError(kSource, __func__, "ERROR_RES", plist.c_str(), kResLoading, "AdvanceSprite: addFrames: file not load!");
        return;
    }
    // The sheet was parsed above only to learn which frame names belong to it. The frames
    // themselves come from the cache, so it has to take in the sheet before the lookups below.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(plist);
    std::vector<std::string> keys;
    if (const Value* frames = sheet.find("frames"); frames && frames->getType() == Value::Type::Map)
        for (const auto& entry : frames->asValueMap()) keys.push_back(entry.first);
    // The order is plain string order, not numeric: "run_10" sorts before "run_2", while "run_02"
    // sorts before "run_10". Numbered frames need leading zeros to play in sequence.
    std::sort(keys.begin(), keys.end());
    std::vector<SpriteFrame*> frames;
    // A key the cache has no frame for is skipped and later frames move up: of a, b and c with b
    // absent, c gets index 1.
    for (const std::string& key : keys)
        if (SpriteFrame* frame = cache->getSpriteFrameByName(key)) frames.push_back(frame);
    storeOwn(name, animationOf(frames));
}

// When the name already exists, addFrames leaves it alone and the existing animation is the one
// selected; the plist is not read.
bool AdvanceSprite::initWithPlistFile(const std::string& name, const std::string& plist) {
    addFrames(name, plist);
    setCurAnimation(name);
    return true;
}

bool AdvanceSprite::initWithGif(const std::string& name, const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        logResError(kSource, __func__, "ERROR_RES", file.c_str(), kResLoading, "AdvanceSprite::initWithGif file not found!");
        return false;
    }
    std::unique_ptr<GifSprite> gif = GifSprite::spriteWithGif(path);
    // No check for an existing name here, unlike addFrames: the GIF's animation is stored even
    // when the name is taken.
    if (gif && !gif->getFrames().empty()) storeOwn(name, animationOf(gif->getFrames()));
    return true;
}

void AdvanceSprite::addFramesWithSpriteFrames(const std::string& name, const std::vector<SpriteFrame*>& frames) {
    if (!findAnimation(name) && !frames.empty()) storeOwn(name, animationOf(frames));
}

bool AdvanceSprite::loadAnimConfig(const std::string& config) {
    return isAsyncEnabled() ? initWithAnimConfigAsync(config) : initWithAnimConfig(config, false);
}

bool AdvanceSprite::initWithAnimConfig(const std::string& config, bool fast) {
    AdvanceSpriteConfigData* data = AdvanceSpriteCache::getInstance()->getConfigData(config);
    if (!data) {
        log("[asic error]0 %s", config.c_str());
        logError("ERROR: AdvanceSprite: the animation file %s did not load (the lines before say why), py stack:\n: %s",
                 config.c_str(), currentScriptStack().c_str());
        return false;
    }
    // The sprite frames are added before the animations are fetched and stored; the asynchronous
    // path keeps the same order.
    addConfigSpriteFrames(*data, fast);
    setAnimConfig(*data, config);
    return true;
}

bool AdvanceSprite::initWithAnimConfigAsync(const std::string& config) {
    // Exactly one release answers this retain: in the failure branch below, or at the end of
    // onConfigLoaded. A new exit path needs its own release, or the sprite is never freed.
    retain();  // until the completion has run
    AdvanceSpriteCache::getInstance()->loadConfigDataAsync(
        config,
        [this](const AdvanceSpriteCache::AsyncTask& task) {
            if (!task.success || !task.config) {
                logResError(kSource, "initWithAnimConfigAsync", "ERROR_RES", task.name.c_str(), kResLoading,
                            "AdvanceSprite::initWithAnimConfigAsync Failed!");
                release();
                // release may have destroyed the sprite, so nothing may touch a member after it.
                return;
            }
            SpriteFrameCache* frames = SpriteFrameCache::getInstance();
            const std::string plist = task.config->plistPath;
            // Three ways on from here: a container's frames are added at once, a sheet not yet
            // loaded starts a second asynchronous load, and a configuration without a plist, or
            // with one already loaded, goes straight to onConfigLoaded.
            if (task.config->container) {
                addConfigSpriteFrames(*task.config);
            } else if (!plist.empty() && !frames->isSpriteFramesWithFileLoaded(plist)) {
                frames->addSpriteFramesWithFileAsync(
                    plist,
                    [this, name = task.name, plist](int*) {
                        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
                        // Falls back to a synchronous load when the asynchronous one has ended
                        // without the sheet being in the cache.
                        if (!frames->isSpriteFramesWithFileLoaded(plist)) frames->addSpriteFramesWithFile(plist);
                        AdvanceSpriteCache* cache = AdvanceSpriteCache::getInstance();
                        // The configuration is looked up again by name instead of keeping the
                        // pointer from the task, because the cache may have changed while the
                        // sheet was loading. A null result is still passed on, so that the retain
                        // gets its release.
                        AdvanceSpriteConfigData* config = cache->findConfigData(name);
                        if (!config) config = cache->getConfigData(name);
                        onConfigLoaded(config, name);
                    },
                    nullptr);
                return;
            }
            onConfigLoaded(task.config, task.name);
        },
        0);
    return true;
}

// Last step of the asynchronous load. The pending animation is applied only after setAnimConfig
// has stored the animations it may name, and release comes last because it can destroy the sprite.
// A null configuration skips both steps but still releases.
void AdvanceSprite::onConfigLoaded(AdvanceSpriteConfigData* config, const std::string& name) {
    if (config) {
        setAnimConfig(*config, name);
        applyPendingAnimation();
    }
    release();
}

void AdvanceSprite::setAnimConfig(const AdvanceSpriteConfigData& config, const std::string& name) {
    AnimationBundle* bundle = AdvanceSpriteCache::getInstance()->getAnimationBundle(config, name);
    // A bundle already in the set has been applied, so it is neither retained nor stored a second
    // time. This keeps one retain for each bundle in bundles_.
    if (!bundles_.insert(bundle).second) return;
    bundle->retain();
    // The entries hold raw pointers into the bundle, with no owner of their own, and stay valid
    // only while the sprite keeps its retain on the bundle.
    for (const auto& [animName, animation] : bundle->getAnimations()) store(animName, animation.get(), nullptr);
}

}  // namespace engine
