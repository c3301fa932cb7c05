/*
 * Keeps the loaded colour tables, the sprites that use them and the matrices computed for each
 * colour key. Loading parses a configuration, ties its sprites to its path and stores its records;
 * a sprite's matrices are built from those records when a key is first asked for. The asynchronous
 * route parses and decodes on the load worker, but changes the manager's maps in steps posted to
 * the game thread. One shared record travels through those steps, and finishAsyncLoad ends each
 * queued load, failed or not.
 */
#include "engine/renderer/TColorManager.h"

#include "engine/base/Configuration.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/TColorLoadRecord.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kSourceFile = "ZQTColorManager";
constexpr int kPurgeTextures = 16;  // beside the texture cache's step

std::string fullPathOf(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return files ? files->fullPathForFilename(path) : std::string();
}

// Used by the worker to hand results back. The game scheduler takes the step when there is no
// FileUtils instance.
void postToGameThread(std::function<void()> step) {
    if (FileUtils* files = FileUtils::getInstance()) {
        files->performFunctionInMainThread(std::move(step));
    } else {
        postToGameScheduler(std::move(step));
    }
}

void postToLoadWorker(std::function<void()> job) {
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue(std::move(job));
}

// "red,green,blue": more pieces are ignored, missing ones are empty.
void splitColorKey(const std::string& key, std::string (&names)[3]) {
    std::size_t start = 0;
    // A trailing comma puts start exactly at the key's size, which is still valid and yields an
    // empty piece. "a,,c" gives "a", "" and "c"; "a" alone leaves the other two names untouched.
    for (int i = 0; i < 3 && start <= key.size(); ++i) {
        const std::size_t comma = key.find(',', start);
        names[i] = key.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

}  // namespace

// An unknown name gives the identity record, so that channel is left unchanged. The reference
// points either to the shared identity or into this table's own list, so it must not outlive the
// table.
const TColorRecord& TColorManager::TColorVector::find(TColorChannel channel, const std::string& colorName) const {
    static const TColorRecord kIdentity = TColorRecord::identity();
    const auto& list = lists_[channel];
    const auto it = list.find(colorName);
    return it == list.end() ? kIdentity : it->second;
}

void TColorManager::TColorVector::assign(const TColorConfig& config) {
    for (int channel = 0; channel < 3; ++channel) lists_[channel] = config.channels[channel];
}

// Computes a key's matrices once and then answers from the map. Matrices put in through addColor
// are found first and so take precedence over the configuration's records. Without a stored
// configuration all three channels use the all-ones record.
const TColorMatrices& TColorManager::TColor::getColorMatrices(const std::string& key) {
    if (const auto it = matrices_.find(key); it != matrices_.end()) return *it->second;
    TColorRecord records[3] = {TColorRecord::allOnes(), TColorRecord::allOnes(), TColorRecord::allOnes()};
    if (const TColorVector* vector = TColorManager::getInstance()->findVector(configPath_)) {
        std::string names[3];
        splitColorKey(key, names);
        for (int channel = 0; channel < 3; ++channel) {
            records[channel] = vector->find(static_cast<TColorChannel>(channel), names[channel]);
        }
    }
    // Twelve floats per channel in a row: red at 0 to 11, green at 12 to 23, blue at 24 to 35.
    // addColorMatrices splits them the same way.
    float values[36];
    for (int channel = 0; channel < 3; ++channel) {
        std::copy(records[channel].c.begin(), records[channel].c.end(), values + channel * 12);
    }
    return addColorMatrices(key, values);
}

const TColorMatrices& TColorManager::TColor::addColorMatrices(const std::string& key,
                                                              std::span<const float, 36> values) {
    TColorRecord records[3];
    for (int channel = 0; channel < 3; ++channel) {
        std::copy_n(values.begin() + channel * 12, 12, records[channel].c.begin());
    }
    auto& slot = matrices_[key];
    // Adding a key again destroys its old matrices, so a reference returned earlier for that key
    // must no longer be used.
    slot = std::make_unique<TColorMatrices>(records[0], records[1], records[2]);
    return *slot;
}

TColorManager* TColorManager::getInstance() {
    static TColorManager* instance = [] {
        auto* manager = new TColorManager();
        // The purge step empties the manager but keeps the object, so getInstance goes on
        // returning the same pointer.
        addDirectorPurgeStep(kPurgeTextures, "colour tables", [manager](bool) { manager->purge(); });
        return manager;
    }();
    return instance;
}

TColorManager::~TColorManager() { purge(); }

// In asynchronous mode true only means that the load was accepted; a parse failure shows up later
// in the log.
bool TColorManager::addWithConfig(const std::string& path) {
    if (isAsyncEnabled()) return addWithConfigAsync(path, {});
    return loadSync(path);
}

// A path that is already loaded succeeds without being read again, so a changed file needs
// unloadPalProject first. Parsing goes into a local structure, and a failure leaves the manager's
// tables as they were.
bool TColorManager::loadSync(const std::string& path) {
    if (path.empty()) return false;
    if (isLoaded(path)) return true;
    LoadRecord record("TColorMgr::addWithConfig:" + path + "\n");
    TColorConfig config;
    if (!parseTColorConfigFile(fullPathOf(path), config)) {
        logResError(kSourceFile, "engine::TColorManager::addWithConfig", "ERROR_RES", path.c_str(), kResParsing,
                    "parseTColorConfig failed!");
        return false;
    }
    applySprites(config, path);
    loaded_.insert(path);
    storeVector(path, config);
    return true;
}

void TColorManager::storeVector(const std::string& path, const TColorConfig& config) {
    auto* vector = new TColorVector(path);
    vector->assign(config);
    auto& slot = configurations_[path];
    // The map owns one reference to each table. Two asynchronous loads of one path can both get
    // here, and the second then replaces the first one's table.
    if (slot) slot->release();
    slot = vector;
}

// The pointer is borrowed from the map and lasts until the path is unloaded, stored again or
// purged.
TColorManager::TColorVector* TColorManager::findVector(const std::string& path) const {
    const auto it = configurations_.find(path);
    return it == configurations_.end() ? nullptr : it->second;
}

void TColorManager::applySprites(const TColorConfig& config, const std::string& path) {
    for (const TColorSpriteEntry& sprite : config.sprites) addTColorSprite(sprite.name, sprite.texture, path);
}

// The last configuration to name a sprite owns it. If A and then B list "hero", the name stays in
// both sprite sets but its path is B, so unloading A leaves it in place.
void TColorManager::addTColorSprite(const std::string& spriteName, const std::string& maskName,
                                    const std::string& path) {
    TColor* tcolor = getOrCreateTColor(spriteName, maskName);
    spritesOfConfig_[path].insert(spriteName);
    tcolor->setConfigPath(path);
    spriteStates_[spriteName] = kStateLoaded;
}

TColorManager::TColor* TColorManager::getOrCreateTColor(const std::string& spriteName, const std::string& maskName) {
    TColor*& slot = tcolors_[spriteName];
    if (!slot) slot = new TColor();
    slot->setMaskName(maskName);
    return slot;
}

TColorManager::TColor* TColorManager::getTColor(const std::string& spriteName) const {
    const auto it = tcolors_.find(spriteName);
    return it == tcolors_.end() ? nullptr : it->second;
}

// The pending count covers all loads, so a sprite that isn't loaded reports 1 while any
// configuration is on its way, even one that never mentions it.
int TColorManager::getConfigState(const std::string& spriteName) const {
    const auto it = spriteStates_.find(spriteName);
    if (it != spriteStates_.end() && it->second == kStateLoaded) return kStateLoaded;
    return pendingLoads_ > 0 ? 1 : 0;
}

// Puts in ready-made matrices without a configuration. A sprite created here is in no
// configuration's set, so unloading projects doesn't remove it unless a configuration names it
// too.
bool TColorManager::addColor(const std::string& spriteName, const std::string& key,
                             std::span<const float, 36> values) {
    TColor*& slot = tcolors_[spriteName];
    if (!slot) slot = new TColor();
    slot->addColorMatrices(key, values);
    return true;
}

bool TColorManager::unloadPalProject(const std::string& path) {
    // The erase doubles as the check: a path that isn't loaded returns false before anything is
    // released.
    if (path.empty() || !loaded_.erase(path)) return false;
    if (const auto it = configurations_.find(path); it != configurations_.end()) {
        it->second->release();
        configurations_.erase(it);
    }
    const auto sprites = spritesOfConfig_.find(path);
    // A configuration that listed no sprites has no set here and is fully unloaded already.
    if (sprites == spritesOfConfig_.end()) return true;
    for (const std::string& name : sprites->second) {
        // A sprite that a configuration read later took over belongs to that one now.
        const auto it = tcolors_.find(name);
        if (it == tcolors_.end() || it->second->getConfigPath() != path) continue;
        it->second->release();
        tcolors_.erase(it);
        spriteStates_.erase(name);
    }
    spritesOfConfig_.erase(sprites);
    return true;
}

// The path is copied because unloadPalProject erases the very set element that a reference would
// point to. The loop ends because each call removes one path; an empty path would never be
// removed, but both ways of loading refuse it.
bool TColorManager::unloadAllPalProjects() {
    while (!loaded_.empty()) unloadPalProject(std::string(*loaded_.begin()));
    return true;
}

// Each map holds a reference of its own, which is released before the map is cleared. Loads in
// flight are not cancelled: their game-thread steps still run and can fill the maps again.
void TColorManager::purge() {
    for (auto& [name, tcolor] : tcolors_) tcolor->release();
    tcolors_.clear();
    for (auto& [path, vector] : configurations_) vector->release();
    configurations_.clear();
    spriteStates_.clear();
    loaded_.clear();
}

// Starts a load and reports through the callback. For an empty path the callback is posted to run
// later. If the path is already loaded and no mask needs decoding, the callback runs inside this
// call, so the caller must be ready for it before calling.
bool TColorManager::addWithConfigAsync(const std::string& path, LoadCallback callback) {
    if (path.empty()) {
        getGameScheduler()->performFunctionInGameThread([callback = std::move(callback)] {
            if (callback) callback(false);
        });
        return false;
    }
    // Raised once per accepted load and lowered in finishAsyncLoad, so each route from here on has
    // to end there.
    ++pendingLoads_;
    auto record = std::make_shared<TColorLoadRecord>();
    record->path = path;
    record->callback = std::move(callback);
    record->success = isLoaded(path);
    record->premultiply = Configuration::getInstance()->isImageNeedPremultipliedAlpha();
    // The queued steps capture a bare pointer to the manager. This reference keeps it alive until
    // finishAsyncLoad releases it.
    retain();
    if (record->success) {
        // With the table already present only the mask images may be left to load, so parsing is
        // skipped.
        continueAsyncLoad(record);
        return true;
    }
    const std::string fullPath = fullPathOf(path);
    postToLoadWorker([this, record, fullPath] {
        // The worker fills this local configuration and doesn't touch the manager's maps. The game
        // thread reads it only after the step is posted, so the two never use it at once and no
        // lock is needed.
        auto config = std::make_shared<TColorConfig>();
        const bool parsed = parseTColorConfigFile(fullPath, *config);
        postToGameThread([this, record, config, parsed] {
            if (parsed) {
                LoadRecord loadRecord("async TColorMgr::addWithConfig parseTColorSprites:" + record->path +
                                              "\n");
                applySprites(*config, record->path);
                loaded_.insert(record->path);
                storeVector(record->path, *config);
            } else {
                logResError(kSourceFile, "engine::TColorManager::addWithConfigAsync", "ERROR_RES",
                            record->path.c_str(), kResParsing, "Async parseTColorConfig failed!");
            }
            // Set after the tables are stored, because continueAsyncLoad takes success to mean
            // that the sprites and records are in place.
            record->success = parsed;
            continueAsyncLoad(record);
        });
    });
    return true;
}

// Joins the two routes, a fresh parse and an already loaded path. Images are collected on this
// thread, decoded on the worker and uploaded back on the game thread; a failed load or one without
// images goes straight to the end.
void TColorManager::continueAsyncLoad(std::shared_ptr<TColorLoadRecord> record) {
    if (!record->success) {
        finishAsyncLoad(record);
        return;
    }
    if (!spritesOfConfig_.count(record->path)) loadSync(record->path);
    collectMaskImages(*record);
    if (record->images.empty()) {
        finishAsyncLoad(record);
        return;
    }
    postToLoadWorker([this, record] {
        decodeMaskImages(*record);
        postToGameThread([this, record] { finishAsyncLoad(record); });
    });
}

// The common end of each accepted load. It must run exactly once per load, since it undoes both
// the pending count and the reference taken at the start. After a failed parse the image map is
// still empty.
void TColorManager::finishAsyncLoad(std::shared_ptr<TColorLoadRecord> record) {
    uploadMaskImages(*record);
    if (!record->success) {
        logResError(kSourceFile, "engine::TColorManager::afterTexAsyncLoad", "ERROR_RES", record->path.c_str(),
                    kResLoading, "TColorManager::afterTexAsyncLoad failed!");
    }
    // Lowered before the callback, so that getConfigState called from inside it no longer counts
    // this load.
    --pendingLoads_;
    if (record->callback) record->callback(record->success);
    // Comes last because it may drop the final reference; no member may be touched after it.
    release();
}

}  // namespace engine
