#pragma once
// The scene node of a skeletal animation: one bone per bone of its armature data, one
// animation playing the movements of its animation data. Colour effects (light, HSL, a
// custom effect) reach every skin and shader-sprite display, also those shown later; Z,
// draw order and camera mask reach the bones' display nodes. The box around the visible
// displays is cached and refreshed only when a display changes; the armature culls itself
// against the visiting camera and hands the decision to what it draws (visit flags 64 / 128).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "armature/ArmatureData.h"
#include "armaturenode/Bone.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"

namespace engine {
class ShaderSprite;
}

namespace armature {

class ArmatureAnimation;

// Armatures shown inside armatures nest at most this deep.
constexpr int kMaxArmatureNesting = 16;

class Armature : public engine::Node {
public:
    static Armature* create(const std::string& name = "");
    // Null past the nesting limit, or for a name without armature data.
    static Armature* create(const std::string& name, Bone* parentBone);
    Armature();
    ~Armature() override;
    bool init() override { return init(""); }
    // An empty name makes an empty armature "new_armature" with empty data registered under it.
    bool init(const std::string& name);
    bool init(const std::string& name, Bone* parentBone);

    Bone* getBone(const std::string& name) const;
    // Under the named bone, else as a top bone; replaces a bone of the same name.
    void addBone(Bone* bone, const std::string& parentName);
    void removeBone(Bone* bone, bool recursive);
    void changeBoneParent(Bone* bone, const std::string& parentName);
    // The last visible bone child whose display holds the world point.
    Bone* getBoneAtPoint(float x, float y) const;
    const std::map<std::string, Bone*>& getBoneDic() const { return bones_; }
    const std::vector<Bone*>& getTopBones() const { return topBones_; }

    ArmatureAnimation* getAnimation() const { return animation_.get(); }
    ArmatureData* getArmatureData() const { return armatureData_.get(); }
    void setArmatureData(ArmatureData* data) { armatureData_ = DataPtr<ArmatureData>(data ? (data->retain(), data) : nullptr); }
    Bone* getParentBone() const { return parentBone_; }
    // Sets every bone's armature again, so that each takes the new parent bone.
    void setParentBone(Bone* bone);
    bool getArmatureTransformDirty() const { return armatureTransformDirty_; }
    // A bone tree under this armature changed: the update order is made again before the next pass.
    void markBoneOrderDirty() { boneOrderDirty_ = true; }

    // --- colour effects ---
    void setLight(int level);
    void setHSL(bool enabled, int hue, int saturation, int lightness);
    // The effect (a ShaderState) is retained while stored.
    void setCustomEffect(bool enabled, engine::Ref* effect, bool batchDraw);
    // What a display node shown later takes: light first, else HSL, else the effect.
    void applyColorEffect(engine::ShaderSprite* sprite) const;
    int getLightLevel() const { return light_; }

    void setBlendFunc(const engine::SpriteBlendFunc& blend) { blendFunc_ = blend; }
    const engine::SpriteBlendFunc& getBlendFunc() const { return blendFunc_; }

    // --- bounding box ---
    void setBoundingBoxDirty() { boundingBoxDirty_ = true; }
    void updateOffsetPoint();
    const engine::Rect& getCachedBoundingBox() const { return boundingBox_; }
    engine::Rect getBoundingBox() const override;
    engine::Size getContentSize() const override;
    engine::Vec2 getAnchorPointInPoints() const { return realAnchorPointInPoints_; }
    const engine::Mat4& getNodeToParentTransform() const override;
    bool isInCameraView() const { return inCameraView_; }

    // --- forwarded to the bones' display nodes ---
    void setGlobalZOrder(float z) override;
    void setPositionZ(float z) override;
    void setSecondDrawOrder(int order) override;
    void setDrawOrderKey(std::uint32_t key, bool recursive);
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;

    void update(float dt) override;
    void visit(const engine::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const engine::Mat4& transform, std::uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void onExitAndCleanup() override;
    void destroy() override;

private:
    void appendBoneOrder(Bone* bone, int parent);
    void updateBones(float dt);
    Bone* createBone(const std::string& name);
    void applyBoundingBox();
    // Calls the action on the ShaderSprite render node of every bone showing a skin or shader sprite.
    template <class Action>
    void forEachEffectNode(Action action) const;
    void drawBone(Bone* bone, const engine::Mat4& transform, std::uint32_t flags);

    DataPtr<ArmatureData> armatureData_;
    Bone* parentBone_ = nullptr;
    mutable bool armatureTransformDirty_ = true;
    std::map<std::string, Bone*> bones_;  // retained
    std::vector<Bone*> topBones_;         // retained
    std::vector<Bone::OrderSlot> boneOrder_;
    bool boneOrderDirty_ = true;
    engine::SpriteBlendFunc blendFunc_;
    engine::Vec2 realAnchorPointInPoints_;
    engine::Mat4 cullingTransform_;
    mutable engine::Mat4 anchoredTransform_;
    std::unique_ptr<ArmatureAnimation> animation_;
    int hue_ = 0, saturation_ = 0, lightness_ = 0;
    int light_ = 8;
    engine::Ref* customEffect_ = nullptr;  // retained
    bool lightSet_ = false;
    bool hslEnabled_ = false;
    bool customEffectBatch_ = false;
    bool inCameraView_ = true;
    bool boundingBoxDirty_ = false;
    engine::Rect boundingBox_;
};

}  // namespace armature
