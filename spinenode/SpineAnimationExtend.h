#pragma once
// The Spine node that shows each region and mesh attachment as a shader sprite made from the
// sprite frame named after the attachment's atlas region (".png" appended), so the images come
// from the sprite-frame cache; the atlas is read for region names and sizes only. An optional
// slave sprite per attachment ("_slave.png") draws under the skeleton. The node's colour,
// opacity, Z order, camera mask and canvas reach every sprite. Game thread.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/2d/PolygonInfo.h"
#include "spinenode/SpineAnimation.h"

namespace spine {

class AttachmentSprite;
class SpineBone;
class SpineIKConstraint;

class SpineAnimationExtend : public SpineAnimation {
public:
    explicit SpineAnimationExtend(bool useCache = false);
    ~SpineAnimationExtend() override;

    spAtlas* newAtlas(const unsigned char* bytes, std::size_t length, const std::string& path) override;
    bool usesPageTextures() const override { return false; }
    void initialize() override;
    void update(float dt) override;
    void visit(const engine::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const engine::Mat4& transform, std::uint32_t flags) override;
    void drawSlaves(const engine::Mat4& transform, std::uint32_t flags);

    // --- attachments ---
    AttachmentSprite* getAttachment(const std::string& slot, const std::string& attachment) const;
    // The sprites of every attachment any skin defines for the slot.
    std::vector<AttachmentSprite*> getAttachmentsInSlot(const std::string& slot) const;
    void replaceAttachment(const std::string& slot, const std::string& attachment, const std::string& frameName);
    void enableRenderAttachmentSlave(bool on) { renderSlave_ = on; }
    bool isRenderAttachmentSlave() const { return renderSlave_; }

    // --- bone nodes and IK constraint components ---
    // The bone's node, made (a child of this node, local Z the bone index) on first request.
    SpineBone* getBoneByName(const std::string& name, bool coverStatus, bool coverParam);
    // Forgets the node of the bone index (a script dropped it).
    void removeBoneNode(int boneIndex);
    SpineIKConstraint* getIKConstraintByName(const std::string& name);
    std::vector<std::pair<std::string, SpineIKConstraint*>> getIKConstraintMap();

    // --- appearance, on every attachment sprite of every skin ---
    void setGrey(bool on);
    bool isGrey() const;
    void setBlur(bool on, float radius, float samples);

    // --- propagation to the sprites ---
    void setGlobalZOrder(float z) override;
    void setSecondDrawOrder(int order) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void connectToCanvas(engine::Node* canvas, bool recursive) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

protected:
    void forwardDrawOrderKey(std::uint32_t key) override;

private:
    void createAttachmentSprites();
    void fileSprite(int slotIndex, spAttachment* attachment);
    // Every sprite of the slots, slots in draw order.
    template <class F>
    void forEachSlotSprite(F f) const;
    void forEachSprite(const std::function<void(AttachmentSprite&)>& f) const;
    void drawRegion(const engine::Mat4& transform, std::uint32_t flags, spSlot& slot, spRegionAttachment& region);
    void drawMesh(const engine::Mat4& transform, std::uint32_t flags, spSlot& slot, spMeshAttachment& mesh);
    // Colour and blend of the slot into the vertices, clipping, then the sprite's visit; false
    // when the slot shows nothing.
    void finishSprite(const engine::Mat4& transform, std::uint32_t flags, const spSlot& slot, const spColor& colour,
                      const spAttachment* attachment, AttachmentSprite& sprite, const float* positions);
    bool colourFor(const spSlot& slot, const spColor& attachmentColour, const AttachmentSprite& sprite,
                   engine::Color4B* colour, BlendFactors* blend) const;
    void dropSprites();
    // The skeleton goes: bone nodes and IK components let go of what they borrowed from it.
    void forgetSkeletonReferences();
    void updateBoneNodes();
    // The first and last slot in draw order of every bone node's bone.
    void markBoneSlots();
    SpineBone* boneNodeOf(const spSlot* slot) const;

    struct BoneSlots {
        const spSlot* first = nullptr;
        const spSlot* last = nullptr;
    };
    std::unordered_map<int, SpineBone*> boneNodes_;
    std::unordered_map<const SpineBone*, BoneSlots> boneSlots_;

    std::unordered_map<const spAttachment*, AttachmentSprite*> sprites_;
    std::unordered_map<const spAttachment*, AttachmentSprite*> slaves_;
    // The unclipped polygon of each attachment drawn while clipping was on.
    std::unordered_map<const spAttachment*, engine::PolygonInfo> clipCopies_;
    std::vector<float> positions_;
};

}  // namespace spine
