#pragma once
// A node that renders its children into its own texture and shows that texture through a shader
// sprite (optionally blurred or with a custom shader). Mode 1 draws the texture over the whole
// screen and is begun by the post-processing manager at the start of every scene render; mode 2
// renders the children under an orthographic projection in a group of their own and shows the
// texture in place; mode 0 has no sprite and writes no records. The node never calls GL: its
// twin does, driven by records 113, 114 and 152. Game thread.
#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/base/Fence.h"
#include "engine/renderer/Renderer.h"

namespace engine {

class RenderCommandSink;
class RenderTargetView;
class ShaderSprite;
class ShaderState;
class Texture2D;
class Texture2DProxy;

class RenderTargetNode;

class RenderTargetNodeProxy : public RefProxy {
public:
    ~RenderTargetNodeProxy() override;
    // A view with an FBO texture over the texture twin (colour and a depth buffer).
    bool init(Texture2DProxy* texture, int width, int height, int mode);
    void onBegin(const dmath::Mat4& projection);
    void onEnd();
    // Ends the texture's frame buffer when a begun node was never ended by its own visit; a
    // begin still waiting in the queue is cancelled instead.
    void endTexture();
    bool isActive() const { return active_; }

    RenderTargetNode* owner = nullptr;
    RenderTargetView* getView() const { return view_; }
    // The view's frame-buffer size (0 x 0 without a view).
    void frameBufferSize(int& width, int& height) const;
    int getMode() const { return mode_; }

private:
    RenderTargetView* view_ = nullptr;
    dmath::Mat4 savedProjection_ = dmath::Mat4::identity();
    ViewportRect savedViewport_{};
    ViewportRect savedScissorBox_{};
    int mode_ = 0;
    bool savedScissorTest_ = false;
    bool active_ = false;          // the frame buffer is bound by this twin
    bool beginCancelled_ = false;  // the next begin is dropped
};

class RenderTargetNode : public Node {
public:
    static constexpr float kFrontGlobalZ = -9999.0f;
    static constexpr float kBackGlobalZ = 9999.0f;

    RenderTargetNode() = default;
    ~RenderTargetNode() override;

    using Node::init;  // the overload below must not hide the plain one
    bool init(int width, int height, int mode);
    void setBlurShader(float radius, float sampleNum);
    void setCustomShaderState(ShaderState* state);
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isBegun() const { return begun_; }
    int getMode() const { return mode_; }
    Texture2D* getTexture() const { return texture_; }
    ShaderSprite* getSprite() const { return sprite_; }
    RenderTargetNodeProxy* getProxy() const { return proxy_; }

    // Record 113 for the manager's start of a frame (mode 1), and record 152 when a begun node
    // gets no end of its own.
    void writeFrameBeginRecord();
    void writeEndRecord();

    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }
    void setGlobalZOrder(float z) override;
    void setAnchorPoint(Vec2 anchor) override;
    void onEnter() override;
    void onExit() override;
    void onExitAndCleanup() override;
    void destroy() override;
    using Node::visit;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void connectToCanvas(Node* canvas, bool recursive) override;

private:
    virtual void initProxy();
    void writeBeginRecord(const dmath::Mat4& projection, float globalZ, std::uint32_t depth, std::uint32_t flags,
                          bool group);
    void writeCloseRecord(float globalZ, bool popGroup);
    // Leaving the scene: a begun node is ended first, then unlisted.
    void leaveManager();

    RenderFence fence_;
    RenderTargetNodeProxy* proxy_ = nullptr;
    Texture2D* texture_ = nullptr;
    ShaderSprite* sprite_ = nullptr;
    int mode_ = 2;
    bool begun_ = false;
    bool enabled_ = true;
};

// Records 113 (begin), 114 (end) and 152 (end of an unrestored texture) on the render thread.
void ensureRenderTargetNodeCommandHandlers();

}  // namespace engine
