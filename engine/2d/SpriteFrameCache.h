#pragma once
// The process's sprite frames by name, filled from sprite sheets (plists of formats 0 to 3):
// through the typed dictionary (aliases included) or through the information record, which
// can be parsed on any thread and cached per sheet so a reload needs no file access. Frames
// held only by the cache can give their texture back under memory pressure (frame LRU).
// Game thread, except the parse and decode steps of asynchronous loads (worker 0).
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/2d/FrameLru.h"
#include "engine/2d/PlistInfo.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Ref.h"
#include "files/PlistValue.h"

namespace engine {

class Texture2D;

struct ResMapEntry {
    bool useSpriteFrame = true;
    std::string target;  // a frame name, else an image file
};

// The completion of an asynchronous sheet load: gets the caller's integer cell (or null).
using SheetLoadCallback = std::function<void(int*)>;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    // Null when none was made yet.
    static SpriteFrameCache* peekInstance();
    static void destroyInstance();
    ~SpriteFrameCache() override;

    // --- loading sheets ---
    void addSpriteFramesWithFile(const std::string& sheet);
    void addSpriteFramesWithFileAndTextureFile(const std::string& sheet, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& sheet, Texture2D* texture);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture, bool lowRes);
    void addSpriteFramesWithFileEx(const std::string& sheet, bool asyncTexture);
    void addSpriteFramesWithFileFast(const std::string& sheet, bool asyncTexture);
    bool loadSpriteFramesByPlistCacheInternal(const std::string& sheet, bool asyncTexture);
    static bool loadPlistInfo(const std::string& sheet, PlistInfo& info);
    bool loadSpriteFramesFromPlistInfo(const PlistInfo& info, bool asyncTexture);
    bool loadSpriteFramesFromParsedResult(const PlistInfo& info, Texture2D* texture);
    // Asynchronous: parse and decode on worker 0, upload on the render thread, frames and the
    // callback on the game thread. The callback runs once (at once for a loaded or missing
    // sheet); an empty name runs nothing.
    void addSpriteFramesWithFileAsync(const std::string& sheet, SheetLoadCallback callback, int* userArg);

    // --- information cache ---
    void addPlistInfoToCache(const std::string& sheet);
    void removePlistInfoCache();
    void getPlistPaths(std::vector<std::string>& out) const;
    void getFrameNamesOfPlist(const std::string& sheet, std::vector<std::string>& out) const;
    const PlistInfo* findPlistInfo(const std::string& sheet) const;

    // --- frame LRU ---
    // -1 frames exist already, 0 already on, 1 switched on.
    int enableFrameLru();
    bool hasFrameLru() const { return frameLru_ != nullptr; }
    FrameLru* getFrameLru() const { return frameLru_.get(); }
    // Drops the textures of up to n frames only the cache holds, longest unused first.
    void updateFrameLru(int n);

    void setUsingLowRes(bool on) { lowRes_ = on; }
    bool isUsingLowRes() const { return lowRes_; }

    void addResMap(const std::string& name, const std::string& target, bool useSpriteFrame = true);
    void removeResMap(const std::string& name);
    const ResMapEntry* getResMap(const std::string& name) const;

    // --- lookup and insertion ---
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool isSpriteFramesWithFileLoaded(const std::string& sheet) const { return loadedFileNames_.count(sheet) != 0; }
    // Marks frames made elsewhere (a packed sheet of palette images) as loaded under the name.
    void addLoadedFileName(const std::string& name) { loadedFileNames_.insert(name); }
    void addSpriteFrameWithName(SpriteFrame* frame, const std::string& name);
    void addEmptyFrameIfNotExist(const std::string& name, const Size& size);
    std::size_t getFrameCount() const { return frames_.size(); }
    const std::unordered_map<std::string, std::string>& getAliases() const { return aliases_; }

    // --- removal ---
    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);
    void removeSpriteFramesFromFile(const std::string& sheet);

private:
    struct LoadRequest;
    SpriteFrameCache() = default;

    // Retains through the LRU, replaces a frame of that name and attaches the frame.
    void storeFrame(const std::string& name, SpriteFrame* frame);
    void eraseFrame(const std::string& name);
    void attachToLru(SpriteFrame* frame);
    SpriteFrame* findFrame(const std::string& name) const;
    Texture2D* fetchSheetTexture(const std::string& path, bool asyncTexture, int pixelFormat);
    void presetPendingTexture(Texture2D* texture, Size size, bool etc) const;
    bool removeFramesOfFormat12Sheet(const std::string& fullPath);

    // The asynchronous stages (SpriteFrameCacheAsync.cpp).
    void afterPlistInfoAsyncLoaded(std::shared_ptr<LoadRequest> request);
    void afterDictAsyncLoaded(std::shared_ptr<LoadRequest> request);
    void afterImageAsyncLoaded(std::shared_ptr<LoadRequest> request);
    void requestSheetTexture(std::shared_ptr<LoadRequest> request, const std::string& texturePath, int premultiplyMode);
    void processLoadResult(std::shared_ptr<LoadRequest> request, Texture2D* texture);

    std::unordered_map<std::string, SpriteFrame*> frames_;
    std::unordered_map<std::string, std::string> aliases_;
    std::set<std::string> loadedFileNames_;
    bool lowRes_ = false;
    std::unordered_map<std::string, std::shared_ptr<PlistInfo>> plistInfos_;
    std::unordered_map<std::string, ResMapEntry> resMap_;
    std::unique_ptr<FrameLru> frameLru_;
};

}  // namespace engine
