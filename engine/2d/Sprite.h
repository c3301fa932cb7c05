#pragma once
// The textured quad of the scene graph and the model of how drawable nodes work with the
// render thread. The kit's sprite state (texture, texture rectangle, quad, flips, blend
// function) with asynchronous loading, a render-thread twin and draw records: record 17 per
// pass in which the sprite draws, record 97 when the quad changed, and posted tasks for
// one-off changes (twin set-up, texture, program). Game thread.
#include <array>
#include <memory>
#include <string>

#include "engine/2d/Node.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/2d/SpriteColor.h"
#include "engine/2d/SpriteRecords.h"
#include "engine/base/Fence.h"

namespace engine {

class SpriteBatchNode;
class SpriteFrame;
class SpriteProxy;
class Texture2D;
class Frustum;
// What a lean sprite visit did (Sprite::visitInRun).
enum class LeanVisit : std::uint8_t { kDeclined, kSteady, kChanged };
// What a pass gives every sprite it draws: the visiting camera's frustum (null without a
// camera), the game-thread buffer and whether a render target records (SpriteLeafVisit.h).
struct SpriteDrawPass {
    static inline SpriteDrawPass current();
    static inline const Frustum* visitingFrustum();
    const Frustum* frustum;
    ZQCommandBuffer* buffer;
    bool rtPass;
};

struct SpriteBlendFunc {
    std::uint32_t src = 1;    // GL_ONE
    std::uint32_t dst = 771;  // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const SpriteBlendFunc&) const = default;
};

class Sprite : public Node {
public:
    static Sprite* create();
    // Null (with "Sprite::initWithFile failed, :%s not exist") for a file found nowhere.
    static Sprite* create(const std::string& file, bool async = false);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture, bool async = false);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The frame of that name in the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    Sprite() = default;
    ~Sprite() override;

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }
    bool initWithTexture(Texture2D* texture);
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);
    // A resource-map entry of the sprite-frame cache: a frame name or an image file; a name
    // without entry is taken as a frame name.
    bool initWithResMap(const std::string& name);
    // The whole texture, then the polygon (sheet-form lists, see initializePolygonInfo).
    bool initWithPolyData(Texture2D* texture, const Rect& rect, Size size, const std::vector<int>& vertices,
                          const std::vector<int>& uvs, const std::vector<int>& indices);
    // False without texture or for lists that do not describe a polygon.
    bool setPolyData(const Rect& rect, Size size, const std::vector<int>& vertices, const std::vector<int>& uvs,
                     const std::vector<int>& indices);
    // Shader sprites install a twin of their own kind.
    virtual bool initProxy();
    std::string getDescription() const override;

    void onRelease() override;
    bool isSafeToDelete() override { return deleteFence_.isPassed(); }
    int getResState() override { return resState_; }

    // --- texture and rectangle ---
    // Null means the cache's white texture.
    virtual void setTexture(Texture2D* texture);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_; }
    // Virtual: frame-animation sprites move the quad by their frame offset.
    virtual void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize, bool lowRes = false);
    void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size, false); }
    const Rect& getTextureRect() const { return rect_; }
    // Virtual: stretchable-sprite pieces always keep half a texel from their region's border.
    virtual void setTextureCoords(const Rect& rect);
    void setFixStretchTexel(bool on);
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    virtual void setBlendFunc(const SpriteBlendFunc& blend) {
        blendFunc_ = blend;
        invalidateRetainedRecords();
    }
    const SpriteBlendFunc& getBlendFunc() const { return blendFunc_; }
    // 0: none; 1 to 255 bracket the draw with that blend equation.
    void setBlendEquation(std::uint8_t equation) {
        blendEquation_ = equation;
        invalidateRetainedRecords();
    }
    std::uint8_t getBlendEquation() const { return blendEquation_; }
    virtual void updateBlendFunc();
    void setKeepBlendFunc(bool keep) { keepBlendFunc_ = keep; }
    const SpriteQuad& getQuad() const { return quad_; }
    // The frame (retained); null drops it. The sprite takes its texture, rectangle, offset,
    // original size, anchor and polygon.
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // The sprite's frame, or a new one made from its texture and rectangle (autoreleased).
    SpriteFrame* getSpriteFrame();
    SpriteFrame* peekSpriteFrame() const { return spriteFrame_; }
    // Empty for a quad sprite.
    const PolygonInfo& getPolygonInfo() const { return polygon_; }
    // Takes over the polygon's triangles (borrowed arrays are copied at the next draw).
    void setPolygonInfo(PolygonInfo& polygon) { setPolygon(polygon); }
    SpriteProxy* getProxy() const { return proxy_; }

    // --- colour ---
    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void updateColor() override;
    // Also turns a gradient off.
    void setColor(const Color3B& color) override;
    // The four-corner gradient (c0 bottom-left, c1 bottom-right, c2 top-left, c3 top-right),
    // kept equal on the twin by posted tasks. Switching it does not recolour the quad: the next
    // updateColor does; setting colours recolours at once.
    void enableGradualChangeColor(bool enable);
    void setGradualChangeColor(const Color4B& c0, const Color4B& c1, const Color4B& c2, const Color4B& c3);
    const GradualChangeColor* getGradualChangeColor() const { return gradient_.get(); }

    // --- shader changes (SpriteColor.h) ---
    void setShaderKind(int kind) override { setNodeShaderKind(this, kind); }
    void getShaderState(ShaderState* shaderState) override { getSpriteShaderState(this, shaderState); }
    void setShaderStateToProxy(ShaderState* shaderState) override { setSpriteShaderStateToProxy(this, shaderState); }

    // --- drawing ---
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    // The visit of a loaded leaf that is exactly a Sprite (the caller has asked
    // isLeanSpriteCandidate, and SpriteVisitRun::allows of its parent) and needs none of the
    // general road's other steps (canvas link, a camera it is hidden from): the same state
    // changes and records without its calls, and whether it changed. Declined, with nothing
    // done, in every other case. Inline in the children loop (SpriteLeafVisit.h). kPlainPass:
    // the run is known to be a plain camera pass (SpriteVisitRun::isPlainPass).
    template <bool kPlainPass>
    inline LeanVisit visitInRun(SpriteVisitRun& run);
    // A subclass answers true when its exact class has a lean visit of its own, asked once
    // (Node::visitKind). That visit has visitInRun's conditions and answer, with the subclass's
    // own draw and conditions, and is reached through one call; the children loop runs it
    // between plain sprites.
    virtual bool hasOwnLeanVisit() const { return false; }
    virtual LeanVisit visitOwnLean(SpriteVisitRun& run) { return LeanVisit::kDeclined; }
    void draw(const Mat4& transform, std::uint32_t flags) override;
    // Moves an asynchronous sprite to loaded on its first visit after the texture arrived.
    // Inline: every visit asks, and a loaded sprite answers at once.
    bool checkTextureReady() { return resState_ == 2 || settleTextureLoad(); }
    void flushPolygonToProxy() {
        if (polygonDirty_) sendPolygonToProxy();
    }
    void setTransformChanged(bool changed) {
        transformChanged_ = changed;
        invalidateRetainedRecords();
    }
    bool isInsideBounds() const { return insideBounds_; }
    // Posts the program update to the twin (a shader sprite's material chooses its own).
    virtual void syncProxy();

    // --- batched drawing: the sprite owns quad atlasIndex of its batch node's atlas ---
    // Null leaves the batch; the transform to the batch starts as identity.
    void setBatchNode(SpriteBatchNode* batchNode);
    SpriteBatchNode* getBatchNode() const { return batchNode_; }
    void setAtlasIndex(int index) { atlasIndex_ = index; }
    int getAtlasIndex() const { return atlasIndex_; }
    void setDirty(bool dirty) { batchDirty_ = dirty; }
    bool isDirty() const { return batchDirty_; }
    const Mat4& getTransformToBatch() const { return transformToBatch_; }
    bool isVisibleInBatch() const { return visibleInBatch_; }
    // Writes the quad, placed by the transform to the batch, into the atlas (a hidden sprite
    // writes a zero quad), then does the same for its sprite children.
    virtual void updateTransform();

    // --- placed by a bone: armatures draw the sprite with the quad in armature space ---
    void setBoneTransform(const Mat4& m);
    // When visible: the quad corners (and a polygon's vertices) := the stored matrix applied to
    // the offset rectangle, at the node's position Z. Nothing before setBoneTransform.
    void updateQuadFromBoneTransform();

protected:
    void onVisitTransformDirty() override { transformChanged_ = true; }
    // The lean visit of a sprite visited on its own, when it is a candidate: true when it ran.
    bool visitAloneLean(const Mat4& parentTransform, std::uint32_t parentFlags);
    // visitInRun with another draw of a loaded sprite: draw(transform, flags, pass).
    template <bool kPlainPass, class Draw>
    inline LeanVisit visitLeanWith(SpriteVisitRun& run, Draw&& draw);
    // The rest of checkTextureReady for a sprite not loaded yet.
    bool settleTextureLoad();
    // The draw of a sprite whose texture is loaded, with what the pass holds for all sprites and
    // the sink of the canvas it is linked to (or null). These are inline (SpriteLeafVisit.h):
    // the children loop draws without calls.
    inline void drawLoaded(const Mat4& transform, std::uint32_t flags, const SpriteDrawPass& pass,
                           const void* canvas);
    // invalidateRetainedRecords, the shorter way in a camera-pass children loop.
    inline void markChangedInRun(bool inCameraLoop);
    inline void updateInsideBounds(const Mat4& transform, std::uint32_t flags, const Frustum* frustum);
    inline void addDrawCommand(const Mat4& transform, std::uint32_t flags, ZQCommandBuffer& buffer, bool rtPass,
                               const void* canvas);
    const void* canvasSink() const;
    // The colour a render-target pass draws with: the displayed colour and opacity, the colour
    // scaled by the opacity when opacity modifies it.
    std::array<std::uint8_t, 4> renderTargetColour() const {
        const std::uint8_t a = displayedOpacity_;
        std::array<std::uint8_t, 4> colour = {displayedColor_.r, displayedColor_.g, displayedColor_.b, a};
        if (opacityModifyRGB_)
            for (int i = 0; i < 3; ++i) colour[i] = static_cast<std::uint8_t>(colour[i] * a / 255);
        return colour;
    }
    // The same two steps with the pass's current camera, buffer and render-target state.
    void updateInsideBounds(const Mat4& transform, std::uint32_t flags);
    void addDrawCommand(const Mat4& transform, std::uint32_t flags);
    void sendPolygonToProxy();
    void sendQuadToProxy();
    // Replaces the twin (the old one released on the render thread) and sets the new one up.
    void installProxy(SpriteProxy* twin);
    void releaseProxy();
    void setTextureToTwin();
    // (0, 0, content size) with the height halved for ETC textures (the alpha is the lower half).
    Rect textureRectOf(const Texture2D* texture) const;
    void rebuildQuadPositions();
    // The quad's corners from the region's texture edges, flipped as the sprite is.
    void setQuadTexCoords(float left, float right, float top, float bottom);
    // The quad corners := the matrix applied to the offset rectangle, at position Z; all 0
    // when hidden. Marks the quad for the twin. A polygon is placed into a copy that the twin
    // gets instead, until the polygon changes.
    void placeQuad(const Mat4& m, bool shown);
    void placePolygon(const Mat4& m, bool shown, float z);
    void setPolygon(PolygonInfo& polygon);
    void markPolygonDirty() {
        polygonDirty_ = true;
        invalidateRetainedRecords();
    }
    void setLoadState(int state) {
        resState_ = state;
        invalidateRetainedRecords();
    }
    void mirrorPolygon(bool x);

    // Read by every visit of every frame, kept together so that a visit touches few lines.
    SpriteProxy* proxy_ = nullptr;
    Texture2D* texture_ = nullptr;
    int resState_ = 0;
    SpriteBlendFunc blendFunc_;
    std::uint8_t blendEquation_ = 0;
    bool polygonDirty_ = true;
    bool transformChanged_ = true;
    bool insideBounds_ = true;
    // For a subclass's own lean visit: the shared draw state's count (sharedDrawStateEpoch) at
    // which it last found its own state fit for that visit, 0 when it must look again.
    std::uint32_t ownLeanEpoch_ = 0;

    RenderFence deleteFence_;
    bool fixStretchTexel_ = false;
    bool keepBlendFunc_ = false;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offsetPosition_;
    Vec2 unflippedOffsetPositionFromCenter_;
    SpriteQuad quad_{};
    bool opacityModifyRGB_ = true;
    bool flippedX_ = false, flippedY_ = false;
    std::string textureFilename_;
    std::unique_ptr<GradualChangeColor> gradient_;
    SpriteFrame* spriteFrame_ = nullptr;
    PolygonInfo polygon_;
    // The twin holds triangles of its own (so a quad sprite must empty them).
    bool twinHasPolygon_ = false;
    SpriteBatchNode* batchNode_ = nullptr;
    int atlasIndex_ = -1;
    bool batchDirty_ = false;
    bool visibleInBatch_ = true;
    Mat4 transformToBatch_;
    std::unique_ptr<Mat4> boneTransform_;
    std::unique_ptr<PolygonInfo> placedPolygon_;
    bool polygonPlaced_ = false;
};

}  // namespace engine
