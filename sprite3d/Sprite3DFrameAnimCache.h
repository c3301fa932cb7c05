#pragma once
// The frame-animation cache: captured skinning palettes shared by key between the sprites of
// one model and clip. The game-thread cache knows the keys and each capture's mesh count; its
// render twin holds the palettes, which reach it through records 103 and leave through
// posted render tasks. Each map belongs to one thread, so no lock guards them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class BonesMatsDataCache;
class Sprite3DFrameData;

// The game-side entry of one key; the cache holds one reference, each sprite showing it one.
class Sprite3DFrameDataGT : public SimpleRef {
public:
    explicit Sprite3DFrameDataGT(std::int16_t meshCount, int frameCount = 0)
        : meshCount(meshCount), frameCount(frameCount) {}
    std::int16_t meshCount;
    int frameCount;  // as recorded, for checking a shown frame's index on the game thread
};

class Sprite3DFrameAnimCacheProxy : public RefProxy {
public:
    // frames[frame][mesh], each holding one reference.
    struct Entry {
        Entry() = default;
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        ~Entry();
        std::vector<std::vector<Sprite3DFrameData*>> frames;
        int meshCount = 0;
        int frameCount = 0;
    };

    // Render thread, all of them.
    void store(const std::string& key, Entry entry);
    const Entry* find(const std::string& key) const;
    Sprite3DFrameData* frameAt(const std::string& key, int frame, int mesh) const;
    void remove(const std::vector<std::string>& keys);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::string, Entry> entries_;
};

class Sprite3DFrameAnimCache : public Ref {
public:
    static Sprite3DFrameAnimCache* getInstance();
    static Sprite3DFrameAnimCache* peekInstance();
    // The director's purge: the cache is released and forgotten.
    static void destroyInstance();

    Sprite3DFrameDataGT* getFrameData(const std::string& key) const;
    // Never null; an existing entry takes the mesh count.
    Sprite3DFrameDataGT* getOrCreateFrameData(const std::string& key, std::int16_t meshCount, int frameCount = 0);
    // An empty key removes every unheld entry and every unheld bones entry; a held entry stays.
    void removeFrameData(const std::string& key);

    Sprite3DFrameAnimCacheProxy* getProxy() const { return proxy_; }
    BonesMatsDataCache* getBonesCache() const { return bonesCache_; }
    std::size_t size() const { return frames_.size(); }

private:
    Sprite3DFrameAnimCache();
    ~Sprite3DFrameAnimCache() override;
    void postRemoval(std::vector<std::string> keys);

    std::map<std::string, Sprite3DFrameDataGT*> frames_;
    Sprite3DFrameAnimCacheProxy* proxy_;
    BonesMatsDataCache* bonesCache_;
};

}  // namespace engine
