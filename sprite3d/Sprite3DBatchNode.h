#pragma once
// Many copies of one 3D model drawn with one command per mesh. The model loads once into a
// template sprite that is never visited; instances are ordinary 3D sprites of which only the
// local transform counts and, for animated ones, a copy of the template's skeleton playing one
// clip. Each frame the node sends its twin the instance matrices (only after an instance
// moved), the bone palette of every instance and one draw record. Without GPU instancing the
// static instances are merged into "cmbDraw" meshes and animated ones become clone children
// that play their clip themselves. An instance is drawn while it is visible; RemoveChild of the
// batch, RemoveAllChildren and destroying the instance take it out. Game thread.
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/3d/Bundle3DData.h"
#include "engine/3d/ShadowRegistry.h"
#include "engine/base/Fence.h"

namespace engine {

class Animation3D;
class Bone3D;
class Mesh;
class Skeleton3D;
class Sprite3D;
class Sprite3DBatchNodeProxy;
class Texture2D;

class Sprite3DBatchNode : public Node {
public:
    // The palette of all instances together, in matrices (three uniform rows each).
    static constexpr std::size_t kMaxPaletteMatrices = 340;

    static Sprite3DBatchNode* create();
    Sprite3DBatchNode();
    ~Sprite3DBatchNode() override;

    bool init() override;
    bool initProxy();
    // Replaces the template and its meshes; instances and their clips stay.
    bool initWithFile(const std::string& path);
    // A static instance. Refused with a line (false) for a null sprite and once animated
    // instances exist: the palette needs a clip and skeleton for every instance.
    bool addBatchChild(Sprite3D* sprite);
    // An animated instance playing the frame range of the clip (frames at frameRate per
    // second; endFrame < 0 runs to the clip's end). Refused with a line (false) for a null
    // sprite or clip, a frame rate not above 0, a template without skeleton, static instances
    // already added, and a palette that would pass kMaxPaletteMatrices.
    bool addChildAndAnimation(Sprite3D* sprite, Animation3D* clip, int startFrame, int endFrame, float frameRate,
                              bool loop, float transTime, int firstStartFrame);

    // An instance leaves the batch (cleaned up with cleanup); any other node is a child.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void update(float dt) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    void onRelease() override;
    bool isSafeToDelete() override { return renderFence_.isPassed(); }

    // Each setter acts only on a change, posting the value to the twin once.
    void enableAlphaTest(bool on);
    void enableFog(bool on);
    void setLightMask(std::uint32_t mask);
    // A negative intensity or power takes the first mesh's (1 and 2 without meshes).
    void enableSpecular(bool on, float intensity, float power, Texture2D* texture);
    // Acts only when the switch changes: the height and offsets of a repeated switch are kept.
    // FLT_MIN as height stands for the shadow settings' ground height.
    void setCastShadow(bool on, float groundHeight = FLT_MIN, std::int16_t offsetX = 0, std::int16_t offsetZ = 0);

    Sprite3DBatchNodeProxy* getProxy() const { return batchProxy_; }
    Sprite3D* getTemplateSprite() const { return templateSprite_; }
    bool isInstancingSupported() const { return instancingSupported_; }
    bool isAnimatedBatch() const { return animatedBatch_; }
    bool hasCloneChildren() const { return hasCloneChildren_; }
    const std::vector<Sprite3D*>& getInstances() const { return instances_; }
    // A copy the batch draws: its place in the batch and, when animated, its skeleton copy.
    struct DrawnCopy {
        Mat4 transform;
        const Skeleton3D* skeleton = nullptr;
    };
    // The visible instances that are not destroyed, in order.
    std::vector<DrawnCopy> drawnCopies() const;
    // The meshes of the model's tree, as one copy draws them.
    std::vector<Mesh*> modelMeshes() const;
    const std::vector<Mesh*>& getBatchMeshes() const { return batchMeshes_; }
    const std::vector<Mat4>& getMatrixPalette() const { return matrixPalette_; }
    int getMatricesPerInstance() const { return matricesPerInstance_; }
    // The clip state of an animated instance: 0 idle, 1 playing, 2 ended; -1 for a static one.
    int getInstanceClipState(std::size_t instance) const;
    float getInstanceClipTime(std::size_t instance) const;
    Skeleton3D* getInstanceSkeleton(std::size_t instance) const;
    bool isCastShadowMap() const { return castShadowMap_; }
    bool isCastGroundShadow() const { return castGroundShadow_; }
    float getGroundHeight() const { return groundHeight_; }

private:
    struct InstanceAnimation;

    void releaseModel();
    void collectMeshes();
    // Skin bone names and inverse bind poses of the skinned meshes, in mesh then skin order.
    void collectPaletteLayout();
    std::size_t paletteMatricesPerInstance() const { return paletteBoneNames_.size(); }
    void advance(InstanceAnimation& animation, float dt);
    void appendPalette(InstanceAnimation& animation);
    // Drops destroyed instances and notes which are shown: true when the drawn copies changed.
    bool takeInstanceChanges();
    void eraseInstance(std::size_t index);
    // What an instance's transform is multiplied by for its copy's matrix.
    Mat4 copyBase() const;
    void fillInstanceMatrices();
    // Record 59: a new buffer of the kind with its contents; a buffer that cannot be made is logged.
    void uploadVertexBuffer(std::uint32_t kind, std::uint32_t elementSize, std::uint32_t count, unsigned usage,
                            const void* data);
    void uploadMatrixPalette();
    void drawInstances(const Mat4& transform, std::uint32_t flags);
    void drawCombined(const Mat4& transform, std::uint32_t flags);
    void writeDrawRecord(const Mat4& transform, std::uint32_t flags);
    void applySettingsToChildren();
    void postToTwin(std::function<void(Sprite3DBatchNodeProxy&)> task);

    std::string batchModelPath_;
    Sprite3D* templateSprite_ = nullptr;
    // The node's own copies of the template's records, read again by the merged meshes.
    std::unique_ptr<MeshDatas> batchMeshDatas_;
    std::unique_ptr<MaterialDatas> batchMaterialDatas_;
    std::unique_ptr<NodeDatas> batchNodeDatas_;
    bool meshesChanged_ = true;
    std::vector<Mesh*> batchMeshes_;
    std::vector<Sprite3D*> instances_;
    std::vector<std::uint8_t> shown_;  // beside instances_: visible at the last visit
    bool drawnSetChanged_ = false;
    std::size_t hiddenInstances_ = 0;  // of shown_, as the last look at each instance found
    std::uint32_t showingSeen_ = 0;  // Sprite3D::showingChanges at the last look at each instance
    std::vector<std::unique_ptr<InstanceAnimation>> animations_;  // beside instances_ once animated
    std::vector<float> boneOffsets_;
    std::vector<Mat4> instanceMatrices_;
    std::vector<Mat4> matrixPalette_;
    std::vector<std::string> paletteBoneNames_;
    std::vector<Mat4> inverseBindPoses_;
    std::uint32_t paletteLayoutVersion_ = 0;
    int matricesPerInstance_ = 0;
    bool animatedBatch_ = false;
    bool instancingSupported_ = false;
    bool updateScheduled_ = false;
    bool instancesChanged_ = true;
    bool fogChanged_ = false, alphaTestChanged_ = false, castShadowChanged_ = false, lightMaskChanged_ = false,
         specularChanged_ = false;
    std::uint32_t lightMask_ = 0;
    bool lit_ = false;
    bool castShadowMap_ = false;
    bool castGroundShadow_ = false;
    float groundHeight_ = 0;
    std::int16_t shadowOffsetX_ = 0, shadowOffsetZ_ = 0;
    bool castShadow_ = false;
    bool fogEnabled_ = false, alphaTestEnabled_ = false, specularEnabled_ = false;
    float specularIntensity_ = 1.0f;
    float specularPower_ = 32.0f;
    Texture2D* specularTexture_ = nullptr;
    bool hasCloneChildren_ = false;
    Sprite3DBatchNodeProxy* batchProxy_ = nullptr;
    RenderFence renderFence_;
};

}  // namespace engine
