#pragma once
// The texture cache's asynchronous request forms with a callback: a function, or a script
// callable (the form scripts use). The IO-texture worker decodes the file, the game thread
// completes the request (creating and caching the texture, or finding it cached) and calls
// back once, and the render thread uploads the pixels. Requests with a positive priority go
// to the front of the worker's queue, the latest one first.
//
// Every request calls back exactly once: with the texture, or with null (or the cached
// texture) when decoding failed or the request was dropped before it ran.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Texture2D;
class TextureCache;

// Implemented by the script host: one held callable. A bound method is held weakly, and a
// method whose object has died calls nothing.
class AsyncScriptCallback {
public:
    virtual ~AsyncScriptCallback() = default;
    virtual void call(Texture2D* texture, int argument) = 0;
};

using TextureAsyncCallback = std::function<void(Texture2D*)>;

// A cached texture is handed to the callback at once (loaded or still loading). A file that
// does not exist logs "addImageAsync texture file not exist!" and never calls back.
void addImageAsync(TextureCache& cache, const std::string& path, TextureAsyncCallback callback, int priority);
// As addImageAsync; a null callable makes a request whose completion calls nothing.
void addImageAsyncPy(TextureCache& cache, const std::string& path, std::shared_ptr<AsyncScriptCallback> callable,
                     int argument, bool lowRes, int priority);

// Queues a decode on the IO-texture worker (at the front when urgent); `complete` then runs on
// the game thread. When the worker drops the decode without running it (stopping, queue
// cleared), `complete` runs all the same, so every request completes. The worker keeps no part
// of `complete` once it is posted.
void enqueueTextureDecode(std::function<void()> decode, std::function<void()> complete, bool urgent);

}  // namespace engine
