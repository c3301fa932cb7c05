#pragma once
// A node that owns a texture backed by a frame buffer: between begin and end everything visited
// lands in the texture, which the node shows through a vertically flipped child sprite. Scripts
// bake, clear, read back and save it. The node never calls GL: its twin does, driven by records
// 32 to 36 and 101; results come back through the game thread's function queue. Game thread.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/RenderTextureProxy.h"
#include "engine/base/Fence.h"

namespace engine {

class CallFunc;
class Sprite;
class Texture2D;

// Image format codes of saveToFile.
enum RenderTextureImageFormat : int { kRTFormatJPG = 0, kRTFormatPNG = 1, kRTFormatWEBP = 3, kRTFormatBMP = 11 };

class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height, int format, unsigned depthStencilFormat = 0);
    RenderTexture();
    ~RenderTexture() override;

    bool initWithWidthAndHeight(int width, int height, int format, unsigned depthStencilFormat);
    virtual bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil, std::uint32_t flags);
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    virtual void beginWithClear(float r, float g, float b, float a, float depth);
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void end();
    void clear(float r, float g, float b, float a);
    virtual void clearDepth(float depth);

    // Mode 1 reads into a new image; mode 0 into userData (BGRA, rows bottom-up), which must hold
    // bufferSize >= width x height x 4 bytes and stay alive until the callback; other modes read
    // nothing. Always true.
    bool captureImage(int mode, bool flip, RenderTextureCaptureCallback callback, void* userData,
                      std::size_t bufferSize = 0);
    // The format follows the file's extension (any case); an unknown one is refused like an
    // over-long path: a line, false, and the callback still runs.
    bool saveToFile(const std::string& path, bool isRGBA, CallFunc* callFunc, int quality, bool reversePremultipliedAlpha);
    bool saveToFile(const std::string& path, int format, bool isRGBA, CallFunc* callFunc, int quality,
                    bool reversePremultipliedAlpha);
    // The image format code of a file name's extension, or -1.
    static int imageFormatOfPath(const std::string& path);
    void flushCommands(bool flush);

    void setKeepMatrix(bool keep) { keepMatrix_ = keep; }
    void setGroupFirst(bool first) { groupFirst_ = first; }
    void setDesignSize(float x, float y, float width, float height);
    const Rect& getFullRect() const { return fullRect_; }
    void setAutoDraw(bool on) { autoDraw_ = on; }
    void setClearFlags(std::uint32_t flags) { clearFlags_ = flags; }
    std::uint32_t getClearFlags() const { return clearFlags_; }
    float getClearDepth() const { return clearDepth_; }
    Sprite* getSprite() const { return sprite_; }
    RenderTextureProxy* getProxy() const { return proxy_; }

    using Node::visit;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    void setGlobalZOrder(float z) override;
    void setSecondDrawOrder(int order) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void connectToCanvas(Node* canvas, bool recursive) override;

    // The render texture most recently begun (null after any end).
    static RenderTexture* getRenderingTexture() { return s_renderingTexture; }

private:
    friend struct RenderTextureCompletions;
    void writeClearRecord();
    bool refuseSecondBegin() const;
    static void endLeftOpen();

    RenderTextureProxy* proxy_ = nullptr;
    RenderFence fence_;
    bool keepMatrix_ = false;
    Texture2D* texture_ = nullptr;  // held by the sprite
    std::uint32_t clearFlags_ = 0;
    float clearColour_[4] = {0, 0, 0, 0};
    float clearDepth_ = 1.0f;
    int clearStencil_ = 0;
    bool autoDraw_ = false;
    Sprite* sprite_ = nullptr;
    // One entry (null without a callback) per save not yet completed, oldest first: records run
    // and complete in the order written.
    std::deque<CallFunc*> pendingSaveCallbacks_;
    bool groupFirst_ = true;
    Rect fullRect_;
    bool savedRenderingFlag_ = false;
    bool begun_ = false;

    static inline RenderTexture* s_renderingTexture = nullptr;
    // Begun and not yet ended, in the order begun (game thread).
    static inline std::vector<RenderTexture*> s_begun;
};

// Game thread: the first render texture made installs the handlers of records 32 to 36 and 101,
// on the running render thread ahead of that frame's records and on any started later.
void ensureRenderTextureCommandHandlers();

}  // namespace engine
