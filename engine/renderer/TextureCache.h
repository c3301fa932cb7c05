#pragma once
// The shared textures, one per key: a path becomes its full path before it is a key, so one
// file gives one texture whatever relative path named it. Every entry holds one reference to
// its texture. Game thread only; decoding for asynchronous loads runs on the IO-texture worker
// and uploads on the render thread.
//
// Failure paths remove an entry only while it still holds the texture that failed, so a load
// that replaced the entry in the meantime keeps its place.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/TextureAsync.h"

namespace engine {

class Image;
class Texture2D;

class TextureCache : public Ref {
public:
    static constexpr const char* kWhiteTextureKey = "/cc_2x2_white_image";
    static constexpr const char* kDummyTextureKey = "/dummyTexture";

    // The process's cache (created on first use; emptied and dropped by the director's purge).
    static TextureCache* getInstance();
    TextureCache();
    ~TextureCache() override;
    std::string getDescription() const;

    Texture2D* addImage(const std::string& path, bool async = false);
    Texture2D* addImageEX(const std::string& path, int pixelFormat, bool powerOfTwo, bool lowRes, bool async);
    // pixelFormat -1: the default alpha pixel format.
    Texture2D* addImageFromImage(Image* image, const std::string& key, int pixelFormat = -1);
    Texture2D* addUserTexture(Texture2D* texture, const std::string& key);
    // Hands out a texture at once (state 0) and fills it when the IO-texture worker has decoded
    // the file; the callback runs with the texture when it is ready (at once for a cached one).
    using TextureCallback = std::function<void(Texture2D*)>;
    Texture2D* addImageAsyncTextureSync(const std::string& path, bool lowRes, TextureCallback callback);
    // The requests with a callback at the cache's async priority (see TextureAsync.h).
    virtual void addImageAsync(const std::string& path, TextureAsyncCallback callback);
    virtual void addImageAsyncPy(const std::string& path, std::shared_ptr<AsyncScriptCallback> callable, int argument,
                                 bool lowRes);

    Texture2D* getTextureForKey(const std::string& key) const;
    std::string getKeyForTexture(const Texture2D* texture) const;
    Texture2D* getWhite2x2Texture();
    // 1 x 1 opaque white, loaded at once: what a texture slot samples when nothing is bound to it.
    Texture2D* getDummyTexture();
    void removeTextureForKey(const std::string& key);
    // Removes the entry of the key (as passed or as full path) only while it holds the texture.
    void removeTextureForKeyIfHolds(const std::string& key, const Texture2D* texture);
    void removeUnusedTextures();
    void removeAllTextures();
    void reloadTextureForKey(const std::string& key);
    // Decodes on worker 0; the texture takes the new pixels on the game thread.
    void reloadTextureForKeyAsync(const std::string& key);
    void waitForAsyncLoads();
    void setAsyncPriority(int priority) { asyncPriority_ = priority; }
    int getAsyncPriority() const { return asyncPriority_; }
    std::size_t getTextureCount() const { return textures_.size(); }

    void dumpTextureMemInfo() const;
    void printCachedTextures() const;

private:
    struct AsyncRequest;
    // Finds the entry for the key as passed, else for its full path.
    std::unordered_map<std::string, Texture2D*>::iterator findEntry(const std::string& key);
    // Stores the entry; with eviction on, the texture is tracked under the key.
    void insert(const std::string& key, Texture2D* texture);
    void completeAsyncRequest(AsyncRequest* request);
    // Marks a failed load, calls back once and deletes the request.
    static void finishAsyncRequest(AsyncRequest* request, bool loaded);

    std::unordered_map<std::string, Texture2D*> textures_;
    int asyncPriority_ = 0;
};

}  // namespace engine
