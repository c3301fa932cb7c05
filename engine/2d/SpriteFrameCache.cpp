// The frame cache itself: instance, storing, the frame LRU, resource map, lookup and removal.
#include "engine/2d/SpriteFrameCache.h"

#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCacheLru.h"
#include "files/FileUtils.h"
#include "files/XmlFile.h"

namespace engine {

namespace {

// Frames live in a map from name to frame with one reference held per entry, and storing, erasing
// and destruction keep that count balanced. A lookup tries the frame's name first and then a table
// of aliases filled by sheet loading. Removing by name or by sheet also forgets sheet names,
// because a sheet still marked as loaded would be skipped by the next load. Hooks in the director
// and the texture cache call back in here to end the cache, drop unused frames or free textures.
// The frame LRU has to start while the map is empty.
constexpr const char* kSource = "engine\\2d\\CCSpriteFrameCache";
constexpr int kPurgeCaches = 15;
constexpr std::uint8_t kRemoveUnusedFrames = 1;
SpriteFrameCache* g_instance = nullptr;

void removeUnusedFrames(std::uint8_t flags) {
    if ((flags & kRemoveUnusedFrames) && g_instance) g_instance->removeUnusedSpriteFrames();
}

// The director ends the cache and drops unused frames when asked; texture eviction trims the
// frames only the cache holds and switches the frame LRU on with its own.
void installCacheHooks() {
    // The hooks are registered once per process and outlive a single cache. They capture nothing
    // and look g_instance up when they run, so they also serve a cache made after an earlier one
    // was destroyed.
    static bool installed = false;
    if (!installed) {
        installed = true;
        addDirectorPurgeStep(kPurgeCaches, "sprite frame cache", [](bool full) {
            if (full) SpriteFrameCache::destroyInstance();
        });
        TextureCacheLru::setFrameTrimmer([](int n) {
            if (g_instance) g_instance->updateFrameLru(n);
        });
        // Goes through getInstance, so switching the LRU on can create the cache. If that creation
        // has already enabled the frame LRU, this second call just returns 0.
        TextureCacheLru::setFrameLruEnabler([] { SpriteFrameCache::getInstance()->enableFrameLru(); });
    }
    // Each director gets the step once, also one made where an ended one was.
    if (Director::hasInstance()) Director::getInstance()->addRemoveUnusedStep(&removeUnusedFrames);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) {
        g_instance = new SpriteFrameCache();
        g_instance->frames_.reserve(20);
        g_instance->aliases_.reserve(20);
        installCacheHooks();
        // Has to come while frames_ is still empty, since enableFrameLru refuses with -1 once a
        // frame is stored.
        if (TextureCacheLru::isEnableTextureLru()) g_instance->enableFrameLru();
    }
    return g_instance;
}

SpriteFrameCache* SpriteFrameCache::peekInstance() { return g_instance; }

void SpriteFrameCache::destroyInstance() {
    if (!g_instance) return;
    g_instance->removeSpriteFrames();
    SpriteFrameCache* cache = g_instance;
    // Cleared before the release, which gives up only the reference from creation. If somebody
    // else still retains the cache, that object lives on empty and the next getInstance makes a
    // new one.
    g_instance = nullptr;
    cache->release();
}

SpriteFrameCache::~SpriteFrameCache() {
    loadedFileNames_.clear();
    plistInfos_.clear();
    frameLru_.reset();
    resMap_.clear();
    aliases_.clear();
    for (auto& [name, frame] : frames_) frame->release();
    frames_.clear();
    // A cache that dies late must not clear the pointer to its successor, hence the comparison.
    if (g_instance == this) g_instance = nullptr;
}

// ---- storing ----

SpriteFrame* SpriteFrameCache::findFrame(const std::string& name) const {
    const auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::storeFrame(const std::string& name, SpriteFrame* frame) {
    // Retained before an old entry is released, so storing the same frame again cannot destroy it:
    // a count of 1 goes to 2 and back to 1, never to 0.
    frame->lruRetain();
    auto [it, inserted] = frames_.try_emplace(name, frame);
    if (!inserted) {
        SpriteFrame* old = it->second;
        it->second = frame;
        old->release();
    }
    attachToLru(frame);
}

void SpriteFrameCache::eraseFrame(const std::string& name) {
    const auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* frame = it->second;
    // The entry goes first because the release may destroy the frame, and the map must not hold a
    // pointer to a dead one.
    frames_.erase(it);
    frame->release();
}

void SpriteFrameCache::attachToLru(SpriteFrame* frame) {
    if (!frameLru_) return;
    SpriteFrame::LruNode* node = frame->getLruNode();
    if (!node) {
        // The flag files the frame as unused when its count is 1, meaning the cache's own
        // reference is the last.
        node = frameLru_->attach(frame, frame->getReferenceCount() == 1);
        frame->setLruNode(node);
    }
    if (node->owner && node->item) frameLru_->setWeight(node, 1);
}

// ---- information cache ----

void SpriteFrameCache::addPlistInfoToCache(const std::string& sheet) {
    if (isSpriteFramesWithFileLoaded(sheet) || plistInfos_.count(sheet)) return;
    auto info = std::make_shared<PlistInfo>();
    if (!loadPlistInfo(sheet, *info)) {
        logResError(kSource, "engine::SpriteFrameCache::addPlistInfoToCache", "ERROR_RES", sheet.c_str(), kResLoading,
                    "Preload plist info failed!");
        return;
    }
    // Stored before the load, which finds the record by sheet name. The call therefore also makes
    // the frames and fetches the texture synchronously.
    plistInfos_[sheet] = std::move(info);
    loadSpriteFramesByPlistCacheInternal(sheet, false);
}

// Records are shared pointers, so an asynchronous load under way keeps its own alive. A raw
// pointer from findPlistInfo may not survive this.
void SpriteFrameCache::removePlistInfoCache() { plistInfos_.clear(); }

const PlistInfo* SpriteFrameCache::findPlistInfo(const std::string& sheet) const {
    const auto it = plistInfos_.find(sheet);
    return it == plistInfos_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::getPlistPaths(std::vector<std::string>& out) const {
    // With no records, out is left as the caller passed it rather than cleared.
    if (plistInfos_.empty()) return;
    out.clear();
    for (const auto& [sheet, info] : plistInfos_) out.push_back(sheet);
}

void SpriteFrameCache::getFrameNamesOfPlist(const std::string& sheet, std::vector<std::string>& out) const {
    const PlistInfo* info = sheet.empty() ? nullptr : findPlistInfo(sheet);
    if (!info) return;
    out.clear();
    for (const FrameInfo& frame : info->frames) out.push_back(frame.name);
}

// ---- frame LRU ----

int SpriteFrameCache::enableFrameLru() {
    // This test comes first, so the answer is -1 with frames present even when the LRU is already
    // on.
    if (!frames_.empty()) return -1;
    if (frameLru_) return 0;
    frameLru_ = std::make_unique<FrameLru>();
    return 1;
}

void SpriteFrameCache::updateFrameLru(int n) {
    if (!frameLru_ || frameLru_->totalWeight() == 0) return;
    std::vector<SpriteFrame*> collected;
    FrameLru::List& unused = frameLru_->unusedList();
    // n counts collected frames, not visited nodes. With n = 2 and three nodes, the last of them
    // also held by a sprite, that one is passed over and the next two are collected.
    while (unused.back() && static_cast<int>(collected.size()) < n) {
        SpriteFrame::LruNode* node = unused.back();
        SpriteFrame* frame = node->item;
        if (frame && frame->getReferenceCount() == 1 && !frame->getTextureFilename().empty())
            collected.push_back(frame);
        // Refiled whether collected or not, which takes the node off the back; otherwise the loop
        // would meet the same node forever.
        frameLru_->refile(node, false);
    }
    if (collected.empty()) return;
    logError("SpriteFrameCache::updateFrameLru delete count=[%d]", static_cast<int>(collected.size()));
    // The frame objects stay in frames_, so pointers to them remain valid.
    for (SpriteFrame* frame : collected) frame->dropTexture();
}

// ---- resource map ----

void SpriteFrameCache::addResMap(const std::string& name, const std::string& target, bool useSpriteFrame) {
    resMap_[name] = ResMapEntry{useSpriteFrame, target};
}

void SpriteFrameCache::removeResMap(const std::string& name) { resMap_.erase(name); }

const ResMapEntry* SpriteFrameCache::getResMap(const std::string& name) const {
    const auto it = resMap_.find(name);
    // Points into the map: it stays valid while other names are added, but not after this name is
    // removed.
    return it == resMap_.end() ? nullptr : &it->second;
}

// ---- lookup and insertion ----

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (SpriteFrame* frame = findFrame(name)) return frame;
    // A miss leaves no alias entry behind.
    const auto alias = aliases_.find(name);
    if (alias == aliases_.end() || alias->second.empty()) return nullptr;
    // One step only: with "hero" naming "hero_01.png", the second must be a stored frame, as an
    // alias of an alias is not followed.
    if (SpriteFrame* frame = findFrame(alias->second)) return frame;
    // Reached only by an alias whose frame is gone; an unknown name returns null without a log.
    logErrorDebug("Engine: SpriteFrameCache: Frame '%s' not found", name.c_str());
    return nullptr;
}

void SpriteFrameCache::addSpriteFrameWithName(SpriteFrame* frame, const std::string& name) {
    if (frame) storeFrame(name, frame);
}

void SpriteFrameCache::addEmptyFrameIfNotExist(const std::string& name, const Size& size) {
    if (getSpriteFrameByName(name)) return;
    // The frame has no texture and just holds the name. A sheet loaded later with that name fills
    // this same object.
    storeFrame(name, SpriteFrame::create(nullptr, Rect(0, 0, size.width, size.height), false, Vec2(), size));
}

// ---- removal ----

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& [name, frame] : frames_) frame->release();
    frames_.clear();
    aliases_.clear();
    // The information records and the resource map stay, so a sheet can be loaded again from its
    // record.
    loadedFileNames_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second->getReferenceCount() == 1) {
            SpriteFrame* frame = it->second;
            it = frames_.erase(it);
            frame->release();
            removed = true;
        } else {
            ++it;
        }
    }
    // Frames do not record their sheet, so all sheet names are forgotten. Loading a sheet again
    // then skips the frames that still have a texture.
    if (removed) loadedFileNames_.clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty() || !frames_.count(name)) return;
    const auto alias = aliases_.find(name);
    if (alias != aliases_.end() && !alias->second.empty()) {
        // The argument refers into the alias entry, so the entry can be erased only afterwards.
        eraseFrame(alias->second);
        // The alias goes under its own name, not under the frame it named.
        aliases_.erase(alias);
    } else {
        eraseFrame(name);
    }
    loadedFileNames_.clear();
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
    const Value* frames = dictionary.find("frames");
    if (!frames || frames->getType() != Value::Type::Map) {
        logErrorDebug("Not a valid dictionary for sprite frames!");
        return;
    }
    std::vector<std::string> names;
    for (const auto& [name, value] : frames->asValueMap())
        if (findFrame(name)) names.push_back(name);
    for (const std::string& name : names) eraseFrame(name);
}

// True means the sheet was handled here, even if none of its frames were stored; false sends
// removeSpriteFramesFromFile to the dictionary road.
bool SpriteFrameCache::removeFramesOfFormat12Sheet(const std::string& fullPath) {
    XmlFile file(fullPath);
    if (file.empty()) return false;
    XmlDocument document;
    if (!file.parse(document)) return false;
    const XmlNode* plist = document.first_node("plist");
    const XmlNode* root = plist ? plist->first_node("dict") : nullptr;
    const XmlNode* frames = root ? root->first_node("dict") : nullptr;
    // The walk goes by position: the first dict holds the frames, the next one the metadata, and
    // the metadata's first key is taken to be the format with its value beside it.
    const XmlNode* metadata = frames ? frames->next_sibling("dict") : nullptr;
    const XmlNode* first = metadata ? metadata->first_node() : nullptr;
    const XmlNode* formatValue = first ? first->next_sibling() : nullptr;
    if (!formatValue) return false;
    // The text "2" gives 2; text that is no number gives 0 and is refused, as formats 0 and 3 are.
    const int format = std::atoi(xmlValue(formatValue).c_str());
    if (format != 1 && format != 2) return false;
    std::vector<std::string> names;
    for (const XmlNode* key = frames->first_node(); key; key = key->next_sibling("key")) {
        std::string name = xmlValue(key);
        if (findFrame(name)) names.push_back(std::move(name));
    }
    for (const std::string& name : names) eraseFrame(name);
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheet) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(sheet);
    if (fullPath.empty()) {
        logResError(kSource, "engine::SpriteFrameCache::removeSpriteFramesFromFile", "ERROR_RES", sheet.c_str(),
                    kResLoading, "SpriteFrameCache: removeSpriteFramesFromFile, file not found!");
        return;
    }
    LoadRecord record("SFC:removeSpriteFramesFromFile:" + sheet + "\n");
    if (!removeFramesOfFormat12Sheet(fullPath)) {
        LoadRecord dictionaryRecord("SFC:removeSpriteFramesFromFile bUseOldMethod:" + sheet + "\n");
        const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(sheet);
        if (dictionary.empty()) {
            logResError(kSource, "engine::SpriteFrameCache::removeSpriteFramesFromFile", "ERROR_RES", sheet.c_str(),
                        kResLoading, "SpriteFrameCache:removeSpriteFramesFromFile: create dict fail!");
            return;
        }
        removeSpriteFramesFromDictionary(dictionary);
    }
    // The error returns above leave the sheet marked as loaded.
    loadedFileNames_.erase(sheet);
}

}  // namespace engine
