/*
 * Turns a configuration name into parsed data, sprite frames and shared animations. getConfigData
 * and the asynchronous load both go through parseConfigData and resolvePlistPath and store the
 * result in configs_, which owns it. addConfigSpriteFrames has to run before getAnimationBundle,
 * because a new bundle looks its frames up by name in SpriteFrameCache and drops those it cannot
 * find. bundles_ holds plain pointers without a reference: a bundle takes itself out through
 * g_cache when it dies.
 */
#include "animset/AdvanceSpriteCache.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine\\animset\\AdvanceSpriteCache";
constexpr int kAdvanceSpriteUsage = 4;
constexpr int kPurgeCaches = 15;

AdvanceSpriteCache* g_cache = nullptr;
// parseConfigData reads this on the load worker as well, so it has to be set before the first
// asynchronous load.
AdvanceSpritePaletteImages* g_paletteImages = nullptr;

// A macro so that __func__ is the reporting function's own name; the first argument must be a
// std::string, since c_str() is called on it.
#define REPORT(name, stage, ...) \
    logResError(kSource, __func__, "ERROR_RES", (name).c_str(), stage, __VA_ARGS__)

bool endsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    // The size test comes first: for a text shorter than the tail, size() - n would wrap to a huge
    // position and compare would throw.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The frame was never in the sheet: the file and line that name it, for the script's call.
void reportFrameNotInSheet(const AdvanceSpriteConfigData& config, const std::string& name,
                           const AdvanceSpriteFrameConfig& frame) {
    const std::string where = frame.line > 0 ? "line " + std::to_string(frame.line) : std::string("a frame");
    const std::string sheet = config.plistPath.empty() ? std::string("its sheet") : "its sheet " + config.plistPath;
    logFileMistake(name, where, "frame " + quotedWord(frame.spriteFrameName),
                   "a frame of " + sheet + ", which has no frame of that name");
}

}  // namespace

// ---- frames and animations ----

AdvanceSpriteFrame::~AdvanceSpriteFrame() {
    setSpriteFrame(nullptr);
    setPaletteTexture(nullptr);
    setImageRes(nullptr);
}

void AdvanceSpriteFrame::setImageRes(SimpleRef* res) {
    // The new object is retained before the old one is released, so it survives even if the old
    // one held its last reference. The other two setters keep the same order.
    if (res == imageRes_) return;
    if (res) res->retain();
    if (imageRes_) imageRes_->release();
    imageRes_ = res;
}

void AdvanceSpriteFrame::setSpriteFrame(SpriteFrame* frame) {
    if (frame == spriteFrame_) return;
    if (frame) {
        frame->lruRetain();
        // The tag sits on the texture, so other frames that share the texture are tagged with it.
        if (Texture2D* texture = frame->getTexture()) texture->setUsageType(kAdvanceSpriteUsage, false);
    }
    if (spriteFrame_) spriteFrame_->release();
    spriteFrame_ = frame;
}

void AdvanceSpriteFrame::setPaletteTexture(Texture2D* texture) {
    if (texture == paletteTexture_) return;
    if (texture) texture->retain();
    if (paletteTexture_) paletteTexture_->release();
    paletteTexture_ = texture;
}

AdvanceSpriteFrame* AdvanceSpriteAnimation::getFrame(int index) const {
    return index >= 0 && index < getFrameCount() ? frames_[static_cast<std::size_t>(index)].get() : nullptr;
}

// The copies take their own references, so the target does not depend on the bundle that owns this
// animation. The target's shared flag is left as it was.
void AdvanceSpriteAnimation::copyInfoToAdvanceSpriteAnimation(AdvanceSpriteAnimation& target) const {
    target.framesPerSecond = framesPerSecond;
    target.flipX = flipX, target.flipY = flipY;
    target.frames_.clear();
    for (const auto& frame : frames_) {
        // Frames without a sprite frame are left out, so indexes can shift: of three frames with
        // an empty middle one, the third becomes index 1 in the target.
        if (!frame->getSpriteFrame()) continue;
        auto copy = std::make_unique<AdvanceSpriteFrame>();
        copy->setSpriteFrame(frame->getSpriteFrame());
        copy->setPaletteTexture(frame->getPaletteTexture());
        copy->setImageRes(frame->getImageRes());
        copy->offsetX = frame->offsetX, copy->offsetY = frame->offsetY;
        copy->keyFrame = frame->keyFrame;
        copy->description = frame->description;
        copy->visible = frame->visible;
        target.frames_.push_back(std::move(copy));
    }
}

AnimationBundle::AnimationBundle(const AdvanceSpriteConfigData& config, const std::string& name) : name_(name) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The configuration's map is ordered by name, so animations_ comes out in name order, not in
    // file order.
    for (const auto& [animName, animConfig] : config.animations) {
        auto animation = std::make_unique<AdvanceSpriteAnimation>();
        animation->shared = true;
        animation->framesPerSecond = animConfig.framesPerSecond;
        animation->flipX = animConfig.flipX, animation->flipY = animConfig.flipY;
        for (const AdvanceSpriteFrameConfig& frameConfig : animConfig.frames) {
            SpriteFrame* spriteFrame = frames->getSpriteFrameByName(frameConfig.spriteFrameName);
            // A missing frame costs only its own entry: it is reported twice, for the log and for
            // the script's author, and the animation gets shorter.
            if (!spriteFrame) {
                REPORT(name, kResOther, "spriteFrame has been released:%s!", frameConfig.spriteFrameName.c_str());
                reportFrameNotInSheet(config, name, frameConfig);
                continue;
            }
            // Repeats become separate entries: a frame with circleCount 3 followed by one with 1
            // gives four frames, and indexes 0 to 2 show the same sprite.
            for (int copy = 0; copy < frameConfig.circleCount; ++copy) {
                auto frame = std::make_unique<AdvanceSpriteFrame>();
                frame->setSpriteFrame(spriteFrame);
                frame->offsetX = frameConfig.offsetX, frame->offsetY = frameConfig.offsetY;
                frame->keyFrame = frameConfig.keyFrame;
                frame->description = frameConfig.description;
                frame->visible = frameConfig.visible;
                // The configuration's images own this resource; the reference taken here lets the
                // bundle outlive removeConfigData.
                frame->setImageRes(frameConfig.imageRes);
                animation->addFrame(std::move(frame));
            }
        }
        // An animation without frames is reported yet still stored, so find returns it with a
        // frame count of 0, not null.
        if (animation->getFrameCount() == 0) REPORT(name, kResOther, "no spriteFrame found in the animation!");
        animations_.emplace_back(animName, std::move(animation));
    }
}

AnimationBundle::~AnimationBundle() {
    // destroyInstance nulls g_cache, so a bundle that a sprite still holds can die later without
    // reaching for the cache.
    if (g_cache) g_cache->forgetBundle(name_);
}

AdvanceSpriteAnimation* AnimationBundle::find(const std::string& animation) const {
    for (const auto& [name, anim] : animations_)
        if (name == animation) return anim.get();
    return nullptr;
}

// ---- the cache ----

void setAdvanceSpritePaletteImages(AdvanceSpritePaletteImages* images) { g_paletteImages = images; }

void addConfigSpriteFrames(AdvanceSpriteConfigData& config, bool fast) {
    if (config.container) {
        if (g_paletteImages) g_paletteImages->addSpriteFramesWithIgs(config);
        return;
    }
    // The path is empty when resolvePlistPath found no sheet; no frames are loaded then.
    if (config.plistPath.empty()) return;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (fast) frames->addSpriteFramesWithFileFast(config.plistPath, false);
    else frames->addSpriteFramesWithFile(config.plistPath);
}

AdvanceSpriteCache* AdvanceSpriteCache::getInstance() {
    // The flag outlives the instance, so a cache created again after destroyInstance does not add
    // a second purge step.
    static bool purgeInstalled = false;
    if (!purgeInstalled) {
        // The director's end (a full purge) destroys the configurations.
        purgeInstalled = true;
        addDirectorPurgeStep(kPurgeCaches, "advance sprite configurations", [](bool full) {
            if (full) destroyInstance();
        });
    }
    if (!g_cache) g_cache = new AdvanceSpriteCache();
    return g_cache;
}

void AdvanceSpriteCache::destroyInstance() {
    if (!g_cache) return;
    AdvanceSpriteCache* cache = g_cache;
    cache->clearAllConfigData();
    g_cache = nullptr;
    cache->release();
}

AdvanceSpriteConfigData* AdvanceSpriteCache::findConfigData(const std::string& name) const {
    auto found = configs_.find(name);
    return found == configs_.end() ? nullptr : found->second.get();
}

// The cache keeps ownership: the pointer is valid until removeConfigData or clearAllConfigData. A
// failure is not stored, so the next call tries the file again.
AdvanceSpriteConfigData* AdvanceSpriteCache::getConfigData(const std::string& name) {
    if (AdvanceSpriteConfigData* stored = findConfigData(name)) return stored;
    std::unique_ptr<AdvanceSpriteConfigData> loaded = loadConfigData(name);
    if (!loaded) {
        logError("ERROR:advanceSprite:Load Failed");
        return nullptr;
    }
    AdvanceSpriteConfigData* config = loaded.get();
    configs_[name] = std::move(loaded);
    return config;
}

// A live bundle of this name stays in bundles_ and is still handed out, even after the
// configuration has been loaded anew.
void AdvanceSpriteCache::removeConfigData(const std::string& name) { configs_.erase(name); }

void AdvanceSpriteCache::clearAllConfigData() {
    configs_.clear();
    // Only the pointers are dropped: a sprite that retains a bundle keeps it, while the next
    // getAnimationBundle builds a new one.
    bundles_.clear();
}

std::unique_ptr<AdvanceSpriteConfigData> AdvanceSpriteCache::loadConfigData(const std::string& name) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name);
    if (fullPath.empty()) {
        REPORT(name, kResLoading, "AdvanceSpriteCache::loadConfigData file not found!");
        return nullptr;
    }
    std::string plist;
    std::unique_ptr<AdvanceSpriteConfigData> config;
    {
        LoadRecord record("ASC: loadConfigData:" + name + "\n");
        config = parseConfigData(fullPath, plist);
    }
    // For the text form parseConfigData has put the configuration's own path in plist, so there is
    // no sheet file to search for.
    if (config) config->plistPath = config->container ? plist : resolvePlistPath(plist, name);
    return config;
}

std::unique_ptr<AdvanceSpriteConfigData> AdvanceSpriteCache::parseConfigData(const std::string& fullPath,
                                                                              std::string& plistOut) {
    // Only these two spellings count: a name ending in ".Spr" goes to the XML parser. The text
    // form leaves its own path in plistOut.
    if (fullPath.size() > 4 && (endsWith(fullPath, ".spr") || endsWith(fullPath, ".SPR"))) {
        plistOut = fullPath;
        if (g_paletteImages) return g_paletteImages->parseSprConfigData(fullPath);
        REPORT(fullPath, kResParsing, "AdvanceSpriteCache::parseSprConfigData is not a valid anim config!");
        return nullptr;
    }
    AdvanceConfigError error;
    auto config = parseAdvanceSpriteXml(FileUtils::getInstance()->getStringFromFile(fullPath, true), fullPath,
                                        plistOut, error);
    if (error == AdvanceConfigError::kUnreadable)
        REPORT(fullPath, kResLoading, "loadConfigData load error!");
    else if (error == AdvanceConfigError::kInvalid)
        REPORT(fullPath, kResParsing, "AdvanceSpriteCache::parseConfigData is not a valid anim config!");
    return config;
}

std::string AdvanceSpriteCache::resolvePlistPath(const std::string& plist, const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    // The path written in the XML wins if that file exists; otherwise the sheet is looked for
    // beside the configuration, under the same name.
    if (!plist.empty() && files->isFileExist(plist)) return plist;
    if (!name.empty()) {
        std::string candidate = name;
        std::size_t dot = candidate.rfind(".xml");
        std::size_t length = 4;
        if (dot == std::string::npos) dot = candidate.rfind(".motf"), length = 5;
        if (dot != std::string::npos) {
            // "ui/hero.xml" becomes "ui/hero.plist"; for ".motf" five characters are replaced
            // instead of four.
            candidate.replace(dot, length, ".plist");
            if (files->isFileExist(candidate)) return candidate;
        }
    }
    logError("ERROR:advanceSprite--Can not find plist file: %s!", plist.c_str());
    return {};
}

AnimationBundle* AdvanceSpriteCache::getAnimationBundle(const AdvanceSpriteConfigData& config,
                                                        const std::string& name) {
    auto found = bundles_.find(name);
    // config is not looked at when a bundle of this name is alive, so the name alone decides what
    // is shared.
    if (found != bundles_.end()) return found->second;
    auto* bundle = new AnimationBundle(config, name);
    // The map holds no reference, so the caller has to retain the bundle before the autorelease
    // pool drains; otherwise it is destroyed and removes its own entry.
    bundle->autorelease();
    bundles_[name] = bundle;
    return bundle;
}

void AdvanceSpriteCache::loadConfigDataAsync(const std::string& name, AsyncCompletion completion, int value) {
    AsyncTask task{name, FileUtils::getInstance()->fullPathForFilename(name), {}, value, nullptr, true};
    // A stored configuration completes at once, inside this call, so callers must be ready for the
    // completion to run before it returns.
    if (AdvanceSpriteConfigData* stored = findConfigData(name)) {
        task.config = stored;
        completion(task);
        return;
    }
    // std::function needs a copyable lambda and a unique_ptr is not copyable, so the result
    // travels in a shared holder from the worker to the game thread.
    auto parsed = std::make_shared<std::unique_ptr<AdvanceSpriteConfigData>>();
    auto shared = std::make_shared<AsyncTask>(std::move(task));
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue([this, parsed, shared,
                                                                                               completion] {
        // An unresolved path skips the parse; *parsed stays null and the task arrives with success
        // false.
        if (!shared->fullPath.empty()) *parsed = parseConfigData(shared->fullPath, shared->plistPath);
        shared->success = *parsed != nullptr;
        Director::getInstance()->getScheduler()->performFunctionInGameThread([this, parsed, shared, completion] {
            onConfigDataLoaded(std::move(*parsed), *shared, completion);
        });
    });
}

void AdvanceSpriteCache::onConfigDataLoaded(std::unique_ptr<AdvanceSpriteConfigData> config, AsyncTask task,
                                            const AsyncCompletion& completion) {
    if (config) {
        // Two loads of one name can be in flight together. The later one is discarded and its task
        // gets the stored configuration, so pointers already handed out stay valid.
        if (AdvanceSpriteConfigData* stored = findConfigData(task.name)) {
            task.config = stored;  // a load of the same name finished first
        } else {
            config->plistPath = config->container ? task.plistPath : resolvePlistPath(task.plistPath, task.name);
            task.config = config.get();
            configs_[task.name] = std::move(config);
        }
    }
    // Runs after a failure too, with a null config, so the completion has to check the task.
    completion(task);
}

void AdvanceSpriteCache::addAdvanceSpriteConfigAsync(const std::string& name, std::function<void(int)> done,
                                                     int value) {
    // The task's own value is passed as 0, because the lambda carries the caller's value to done
    // itself.
    loadConfigDataAsync(
        name,
        [this, done, value](const AsyncTask& task) {
            if (!task.success || !task.config) {
                // A failure is only logged: control falls through to done, which gets the same
                // value as after a success.
                REPORT(task.name, kResLoading, "AdvanceSpriteCache::addAdvanceSpriteConfigAsync Failed!");
            } else {
                SpriteFrameCache* frames = SpriteFrameCache::getInstance();
                const std::string plist = task.config->plistPath;
                if (task.config->container) {
                    addConfigSpriteFrames(*task.config);
                } else if (!plist.empty() && !frames->isSpriteFramesWithFileLoaded(plist)) {
                    // The task does not last until the sheet has loaded, so the callback takes its
                    // own copy of the name.
                    const std::string name = task.name;
                    frames->addSpriteFramesWithFileAsync(
                        plist,
                        [this, name, done, value](int*) {
                            // The configuration may have been removed while the sheet was loading;
                            // this loads and stores it again if so.
                            getConfigData(name);
                            done(value);
                        },
                        nullptr);
                    // Leaves the call of done to the sheet's callback; falling through would call
                    // it twice.
                    return;
                }
            }
            done(value);
        },
        0);
}

}  // namespace engine
