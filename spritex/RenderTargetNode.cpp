/*
 * Wraps an off-screen pass around a node's children and then shows the resulting texture through a
 * sprite that is visited by hand rather than as a child. Methods here write command records or
 * post tasks holding the twin's pointer, and the frame buffer work happens when those run on the
 * render thread. init has to come first, since it makes the twin, the texture and, for modes 1 and
 * 2, the sprite. begun_ ties the steps together: a written begin record sets it, and either visit
 * closes the pass or writeEndRecord gives it up.
 */
#include "spritex/RenderTargetNode.h"

#include "engine/2d/Canvas.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/PostProcessManager.h"
#include "spritex/PostProcessObj.h"
#include "spritex/RenderTargetNodeRecords.h"
#include "spritex/ShaderSprite.h"

namespace engine {

namespace {

// The texture over the whole screen, tinted by the vertex colour.
constexpr const char* kFullScreenFragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

}  // namespace

RenderTargetNode::~RenderTargetNode() {
    // A node that dies in any other way than leaving the scene leaves the list too.
    PostProcessManager::getInstance()->removeRenderTargetNode(this);
    // The twin is not let go here but in onRelease, ahead of the fence that isSafeToDelete waits
    // for.
    if (texture_) texture_->release();
    if (sprite_) sprite_->release();
}

// The handlers are installed before the twin exists, so no record of this node can reach the
// render thread without one. A second init replaces the earlier twin instead of leaking it.
void RenderTargetNode::initProxy() {
    ensureRenderTargetNodeCommandHandlers();
    releaseTwin(proxy_, &RenderTargetNodeProxy::owner);
    proxy_ = new RenderTargetNodeProxy();
    proxy_->owner = this;
}

// The fence is posted after the twin's release. isSafeToDelete stays false until it has passed, so
// the node outlives the render work queued before it.
void RenderTargetNode::onRelease() {
    releaseTwin(proxy_, &RenderTargetNodeProxy::owner);
    fence_.post();
}

bool RenderTargetNode::init(int width, int height, int mode) {
    initProxy();
    mode_ = mode;
    // Called on the base class to leave sprite_ alone; a mode 2 sprite takes its anchor from the
    // node further down.
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
    if (!texture_) {
        texture_ = new Texture2D();
        texture_->initProxy();
        texture_->initWithFormatAndSize(PixelFormat::RGBA8888, width, height);
        // No loader will ever finish this texture, so it is marked loaded by hand. ShaderSprite
        // refuses to draw a texture in any other state.
        texture_->setResState(Texture2D::kResLoaded);
    }
    if (mode == 1 || mode == 2) {
        ShaderSprite* sprite =
            ShaderSprite::createWithTextureAndRect(texture_, Rect(0, 0, float(width), float(height)), false);
        if (sprite && mode == 1) {
            // The program places the quad's corners over the whole screen.
            ShaderState* state = ShaderState::createWithByteArrays(fullScreenVertexSource(), kFullScreenFragment, "",
                                                                   "FullScreen2D", true, false);
            sprite->setCustomEffect(state, true);
        } else if (sprite) {
            sprite->setAnchorPoint(getAnchorPoint());
            // GL keeps the rows of a rendered texture from the bottom up, so the quad is flipped
            // to show the children upright.
            sprite->setFlippedY(true);
        }
        // Takes a reference that the destructor gives back. The sprite may be null when its
        // creation failed or its mode is unknown to the factory branch, which is why the other
        // methods test sprite_ before using it.
        assignRetained(sprite_, sprite);
    }
    // Both twins are released by tasks queued behind this one.
    RenderTargetNodeProxy* twin = proxy_;
    Texture2DProxy* texture = texture_->getProxy();
    ThreadTaskManager::getInstance()->postRenderTask([twin, texture, width, height, mode] {
        twin->init(texture, width, height, mode);
    });
    // True means that the twin's set-up was queued, not that it worked. If it fails there, the
    // twin has no view and its begin and end do nothing.
    return true;
}

// Mode 2 uses the sprite's own blur effect. Mode 1 needs a program built from the frame buffer's
// size, which is known on the render thread, so the sprite gets a state at once and the task fills
// it in later.
void RenderTargetNode::setBlurShader(float radius, float sampleNum) {
    if (!sprite_) return;
    if (mode_ == 2) {
        sprite_->setBlur(true, radius, sampleNum);
        return;
    }
    if (mode_ != 1) return;
    // The state and the twin are released by tasks queued behind this one.
    auto* state = new ShaderState();
    RenderTargetNodeProxy* twin = proxy_;
    ThreadTaskManager::getInstance()->postRenderTask([twin, state, radius, sampleNum] {
        int width = 0, height = 0;
        twin->frameBufferSize(width, height);
        state->setProgramState(CustomFBPostProcess::initWithBlur(radius, sampleNum, width, height));
    });
    sprite_->setCustomEffect(state, false);
    state->autorelease();
}

void RenderTargetNode::setCustomShaderState(ShaderState* state) {
    if ((mode_ == 1 || mode_ == 2) && sprite_) sprite_->setCustomEffect(state, false);
}

void RenderTargetNode::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // visit reads enabled_, so the change shows at the next visit; a disabled node opens no mode 2
    // pass and does not visit its sprite.
    markTransformDirty();
}

// ---- records ----

void RenderTargetNode::writeBeginRecord(const dmath::Mat4& projection, float globalZ, std::uint32_t depth,
                                        std::uint32_t flags, bool group) {
    using R = RenderTargetNodeBeginRecord;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, 0);
    // Without a record begun_ stays false, so visit will not write an end that has no begin.
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kCanvas, connectedCanvasSink(this));
    writeCommandField(record, R::kProjection, projection);
    writeCommandField(record, R::kGlobalZ, globalZ);
    writeCommandField(record, R::kDepth, depth);
    writeCommandField(record, R::kFlags, flags);
    record[R::kGroup] = group ? 1 : 0;
    // Bytes 97 to 99 fill the one-byte flag up to the record size of 100 and are zeroed rather
    // than left unset.
    record[R::kGroup + 1] = record[R::kGroup + 2] = record[R::kGroup + 3] = 0;
    begun_ = true;
}

// The identity matrix is a filler: the twin applies the projection in mode 2 alone, and this begin
// is meant for mode 1.
void RenderTargetNode::writeFrameBeginRecord() { writeBeginRecord(dmath::Mat4::identity(), kFrontGlobalZ, 0u, 0u, false); }

void RenderTargetNode::writeCloseRecord(float globalZ, bool popGroup) {
    using R = RenderTargetNodeEndRecord;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, 0);
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kCanvas, connectedCanvasSink(this));
    writeCommandField(record, R::kGlobalZ, globalZ);
    record[R::kPop] = popGroup ? 1 : 0;
    record[R::kPop + 1] = record[R::kPop + 2] = record[R::kPop + 3] = 0;
}

void RenderTargetNode::writeEndRecord() {
    // Cleared before the early returns below, so the node counts as ended even when no record
    // could be written.
    begun_ = false;
    static RuntimeCommand command(RenderTargetNodeEndTextureRecord::kId, &RCMD_RenderTargetNodeEndTexture_impl);
    ZQCommandBuffer& buffer = *getCommandBuffer();
    const std::optional<std::uint16_t> id = command.acquire(buffer);
    if (!id) return;
    std::uint8_t* record = beginCommandRecord(buffer, RenderTargetNodeEndTextureRecord::kSize, *id, 0);
    if (record) writeCommandField(record, RenderTargetNodeEndTextureRecord::kProxy, proxy_);
}

// ---- visit ----

void RenderTargetNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // An invisible node leaves begun_ as it is. A begin written for the frame is then not closed
    // here and needs writeEndRecord.
    if (!visible_) return;
    retainable_ = false;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!updateVisitFlags(visibleByCamera, flags)) return;
    const bool draw = visibleByCamera && enabled_;
    const Mat4 kept = modelViewTransform_;
    Director* director = Director::getInstance();
    const bool inline2D = mode_ == 2 && draw && sprite_;
    std::uint32_t childFlags = flags;
    if (inline2D) {
        // The children land in the texture around the node's anchor.
        const Size size = sprite_->getContentSize();
        // Elements 12 to 14 are the translation; rotation and scale stay in force for the
        // children. With anchor (0.5, 0.5) and a sprite of 200 by 100 the origin lands at (100,
        // 50).
        modelViewTransform_.m[12] = anchorPoint_.x * size.width;
        modelViewTransform_.m[13] = anchorPoint_.y * size.height;
        modelViewTransform_.m[14] = 0;
        childFlags |= visit_flag::kInsideView;
        const dmath::Mat4 ortho = dmath::Mat4::orthographic(0, size.width, 0, size.height, -1024, 1024);
        // The projection is pushed before the record copies it from the stack, and stays there
        // until the children have been visited.
        director->pushMatrix(MatrixStack::Projection);
        director->loadIdentityMatrix(MatrixStack::Projection);
        director->multiplyMatrix(MatrixStack::Projection, ortho);
        writeBeginRecord(director->getMatrix(MatrixStack::Projection), globalZOrder_, drawOrderKey_,
                         childFlags, true);
    }
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    visitChildrenAndDraw(draw, childFlags);
    director->popMatrix(MatrixStack::ModelView);
    if (inline2D) director->popMatrix(MatrixStack::Projection);
    // A begin must be outstanding. In mode 1 it came from writeFrameBeginRecord, and clearing
    // begun_ below keeps a visit by a second camera from closing the same pass again.
    if (mode_ != 0 && draw && begun_) {
        writeCloseRecord(mode_ == 2 ? kBackGlobalZ : globalZOrder_, mode_ == 2);
        begun_ = false;
        // A full-screen quad is never outside the view.
        if (sprite_) sprite_->visit(kept, mode_ == 1 ? (flags | visit_flag::kInsideView) : flags);
        if (mode_ == 2) {
            // The shifted matrix served the children's pass alone. The node's own transform
            // returns, and the dirty mark makes the next visit work it out afresh.
            modelViewTransform_ = kept;
            markTransformDirty();
        }
    }
}

// ---- node overrides ----

void RenderTargetNode::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    // The sprite is not a child, so properties that must match the node's are passed on by hand,
    // here and in the overrides below.
    if (sprite_) sprite_->setGlobalZOrder(z);
}

// The full-screen quad of mode 1 ignores the anchor. In mode 2 it moves both the sprite and,
// through visit, the place of the children in the texture.
void RenderTargetNode::setAnchorPoint(Vec2 anchor) {
    Node::setAnchorPoint(anchor);
    if (sprite_ && mode_ == 2) sprite_->setAnchorPoint(anchor);
}

void RenderTargetNode::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (sprite_) sprite_->setCameraMask(mask, applyChildren);
}

void RenderTargetNode::connectToCanvas(Node* canvas, bool recursive) {
    if (sprite_) sprite_->connectToCanvas(canvas, true);
    Node::connectToCanvas(canvas, recursive);
}

void RenderTargetNode::onEnter() {
    Node::onEnter();
    if (mode_ == 1) PostProcessManager::getInstance()->addRenderTargetNode(this);
}

void RenderTargetNode::leaveManager() {
    // Left without an end, the twin would keep its frame buffer bound. A repeated call finds
    // begun_ false and writes no second record.
    if (begun_) writeEndRecord();
    PostProcessManager::getInstance()->removeRenderTargetNode(this);
}

void RenderTargetNode::onExit() {
    leaveManager();
    Node::onExit();
}

void RenderTargetNode::onExitAndCleanup() {
    leaveManager();
    Node::onExitAndCleanup();
}

void RenderTargetNode::destroy() {
    leaveManager();
    Node::destroy();
}

}  // namespace engine
