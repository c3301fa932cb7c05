#pragma once
// The tile textures of the current map, by image name, and their loads through the texture
// cache: synchronous for a layer's update, asynchronous for the map's first load and for the
// visibility pass. Completions carry a tile key naming the map instance, so a completion for
// a map that was replaced is ignored. Game thread.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class CCSwMap;
class Texture2D;

class CCSwMapLayerManager : public Ref {
public:
    static CCSwMapLayerManager* getInstance();
    // Current map cleared; with a director every texture released.
    virtual void reset();
    // Every held tile texture released; the current map stays.
    void releaseAllTextures();
    virtual CCSwMap* getCurrentMap() const { return currentMap_; }
    // Another map forgets the images that failed for the last one.
    virtual void setCurrentMap(CCSwMap* map) {
        if (map != currentMap_) failed_.clear();
        currentMap_ = map;
    }

    Texture2D* getTexture(const std::string& imageName) const;
    void releaseTexture(const std::string& imageName);
    // Synchronous: the held texture, else one loaded now and held. An image that is missing or
    // failed to load is not asked for again while the map stays current (a layer asks every frame).
    Texture2D* loadTextureNow(const std::string& imageName);
    // A first-load request: a failed load is asked again (at most kFirstLoadRetries times,
    // then the tile counts as arrived and one resource error names it).
    void loadTextureForMap(const std::string& imageName, std::uint32_t key);
    // A visibility-pass request; nothing when the texture is held already.
    void loadTextureForLayer(const std::string& imageName, std::uint32_t key);
    std::size_t getTextureCount() const { return textures_.size(); }

    static constexpr int kFirstLoadRetries = 3;
    // The pixel format a tile image's texture gets, or -1 to keep the default.
    static int pixelFormatForImage(const std::string& imageName);

private:
    CCSwMapLayerManager() = default;
    void requestForMap(const std::string& imageName, std::uint32_t key, int retries);
    void onMapTextureLoaded(const std::string& imageName, std::uint32_t key, int retries, Texture2D* texture);
    void onLayerTextureLoaded(const std::string& imageName, std::uint32_t key, Texture2D* texture);
    // Holds the texture unless the name is held already.
    void hold(const std::string& imageName, Texture2D* texture);
    // The current map, when the key names one of its tiles.
    CCSwMap* mapForKey(std::uint32_t key, std::string* imageName, int* layer) const;
    // False for an image that failed already for the current map: a layer asks for a tile in
    // view every frame, and the texture cache's line for a missing or broken image comes once.
    bool mayAsk(const std::string& imageName);

    std::map<std::string, Texture2D*> textures_;
    CCSwMap* currentMap_ = nullptr;
    std::set<std::string> failed_;  // image names of the current map
};

}  // namespace engine
