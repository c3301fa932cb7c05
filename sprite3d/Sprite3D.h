#pragma once
// The scene-graph node that shows one 3D model: its drawable meshes over vertex datas shared
// through the model cache, an optional skeleton with nodes attached to bones, and the child
// sprites the model's node tree asks for. The sprite writes no record of its own: its meshes
// write theirs in its draw. Game thread only.
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/3d/Bundle3DData.h"
#include "engine/3d/ShadowRegistry.h"
#include "engine/kit/AABB.h"
#include "engine/renderer/RenderState.h"
#include "sprite3d/Sprite3DClipState.h"

namespace engine {

class Action;
class Animate3D;
class Animation3D;
class AttachNode;
struct CombinedMeshData;
class LoadRecord;
class MaterialObj;
class Mesh;
struct MeshOverlaySource;
class MeshVertexData;
class ShaderState;
class Skeleton3D;
class Texture2D;
class TextureCube;

class Sprite3D : public Node, public Sprite3DClipOwner, public ShadowCaster {
public:
    // Visit flags a sprite hands to its children besides the node's own.
    static constexpr std::uint32_t kFlagShadowPass = 0x200;
    static constexpr std::uint32_t kFlagReceiveShadow = 0x400;
    static constexpr std::uint16_t kShadowCasterCameraBit = 0x2000;

    // Null when the model does not load. The content size is the bounding box's size.
    static Sprite3D* create(const std::string& path);
    // An empty sprite: visited, never drawn itself until a model loads.
    static Sprite3D* create();
    Sprite3D();
    ~Sprite3D() override;

    bool init() override;
    void destroy() override;
    // Counts the 3D sprites destroyed, shown or hidden so far (game thread): a holder of sprites
    // outside the tree (a batch) looks at each one's visibility and life only after it changed.
    static std::uint32_t showingChanges() { return showingChanges_; }
    bool initWithFile(const std::string& path);
    bool initDataFromFile(const std::string& path);
    bool reloadWithFile(const std::string& path);
    static bool loadFromFile(const std::string& fullPath, NodeDatas& nodes, MeshDatas& meshes,
                             MaterialDatas& materials);
    bool loadFromCache(const std::string& path);
    bool initFrom(const NodeDatas& nodes, const MeshDatas& meshes, const MaterialDatas& materials);
    // Takes the node and material records into the cache entry; the mesh records stay the caller's.
    bool initWithLoadedData(const std::string& path, std::unique_ptr<NodeDatas> nodes, const MeshDatas& meshes,
                            std::unique_ptr<MaterialDatas> materials);
    // One mesh over script-given arrays (3 floats a position, 3 a normal, 2 a coordinate).
    bool initWithMeshData(const std::vector<float>& positions, const std::vector<float>& normals,
                          const std::vector<float>& texCoords, const std::vector<std::uint16_t>& indices,
                          Texture2D* texture, const std::string& name);
    Sprite3D* clone() const;

    // The model's node tree made into meshes, child sprites and plain nodes.
    void createNode(const NodeData& record, Node* parent, const MaterialDatas& materials, bool singleSprite,
                    const std::vector<MeshVertexData*>& vertexDatas, std::uint8_t priority);
    Sprite3D* createSprite3DNode(const NodeData& record, const ModelData& part, const MaterialDatas& materials);
    void createAttachSprite3DNode(const NodeData& record, const MaterialDatas& materials);
    // Textures, normal map and specular values of a loaded mesh from its material record.
    static void setupMaterialData(Mesh* mesh, const MaterialData* material);

    // --- loading on worker 0: files read and decoded there, the sprite built on the game thread ---
    // Called once, on the game thread, with whether the model loaded.
    using AsyncLoadCallback = std::function<void(bool loaded)>;
    struct AsyncLoadJob;
    // The callback always comes later, from the game thread's queues, never inside the call.
    void initWithFileAsync(const std::string& path, const std::vector<std::string>& clipPaths,
                           const std::vector<std::string>& imagePaths, AsyncLoadCallback callback, bool reload);
    // A skin already present or built from the cache calls back inside the call.
    void addSkinAsync(const std::string& path, std::uint8_t skinId, AsyncLoadCallback callback);

    // --- combining: model files, each under its matrix, baked into one mesh per diffuse texture ---
    // Empties the sprite first; false, leaving it empty, when a file does not read.
    bool initWithCombineFiles(const std::vector<std::string>& files, const std::vector<Mat4>& matrices,
                              const std::string& meshName);
    // The model placed once per matrix and merged into meshes named "cmbDraw", appended to out
    // (retained; the caller releases them). Their vertex datas join this sprite's; its meshes and
    // skeleton stay as they are.
    void getCombineMeshes(const MeshDatas& meshes, const MaterialDatas& materials, const NodeDatas& nodes,
                          const std::vector<Mat4>& matrices, std::vector<Mesh*>& out);
    struct CombineJob;
    // Files that do not resolve are left out with their matrices; the callback gets 0 when none is left.
    void initWithCombineFilesAsync(const std::vector<std::string>& files, const std::vector<Mat4>& matrices,
                                   const std::string& meshName, AsyncLoadCallback callback);

    // --- extra skins: meshes and bones of another model file under a one-byte id (0 = the model) ---
    bool addExtraSkin(const std::string& path, std::uint8_t skinId);
    bool loadSkinFromCache(const std::string& path, std::uint8_t skinId);
    // Takes the node and material records into the cache entry; the mesh records stay the caller's.
    void setupSkinFromRecords(const std::string& path, std::uint8_t skinId, std::unique_ptr<NodeDatas> nodes,
                              const MeshDatas& meshes, std::unique_ptr<MaterialDatas> materials);
    void removeMeshesReplacedBySkin(const NodeDatas& nodes);
    void removeSkin(std::uint8_t skinId);
    void removeAllSkins();
    // The visible meshes of the tree whose draw priority is the filter; 255 takes every one.
    AABB getMeshesAABB(std::uint8_t skinFilter);
    const std::unordered_map<std::uint8_t, std::string>& getExtraSkins() const { return extraSkins_; }
    // The skin id this sprite gave the vertex data (not the data's own: cache entries share it).
    std::uint8_t getVertexDataSkin(const MeshVertexData* data) const;

    AttachNode* getAttachNode(const std::string& boneName);
    AttachNode* findAttachNode(const std::string& boneName) const;
    void removeAttachNode(const std::string& boneName);
    void removeAllAttachNodes();

    static std::string get3DFileType(const std::string& path);
    // The records of a model with its skinned node transform applied to positions and normals.
    static bool getMeshDatas(const std::string& path, NodeDatas& nodes, MeshDatas& meshes, MaterialDatas& materials);
    // Three weights and three indices per whole vertex, read with the record's own layout.
    static void getBlendWeightsAndIndices(const MeshData& record, std::vector<std::vector<float>>& weights,
                                          std::vector<std::vector<float>>& indices);

    // --- frame ---
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    const Mat4& getNodeToParentTransform() const override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void refreshPendingMeshMaterials();
    // The ray against the sprite's box (its own meshes' when recursive, else the whole tree's),
    // then, when recursive, against the children nearer than the best hit so far.
    float intersectRayWithWorld(const Ray& ray, const Mat4& world, Vec3* outPoint, float maxDistance, bool recursive,
                                bool returnIfFound, Vec3 p0, Vec3 p1, Vec3 p2) override;

    // --- bounds and culling ---
    const AABB& calculateAABB(const Mat4& transform);
    AABB getAABB();
    AABB getAABB(const std::vector<std::string>& includeNames, const std::vector<std::string>& excludeNames);
    AABB getOwnWorldAABB() { return calculateAABB(getNodeToWorldTransform()); }
    Rect getBoundingBox() const override;
    void setCustomLocalAABB(const AABB& box);
    void enableCheckAABBVisible(bool enable, bool effectChild);
    void enableCheckBoundingSphereVisible(bool enable, float radius, bool effectChild);

    // --- what acts on the sprite and its owned child sprites ---
    void setColor(const Color3B& color) override;
    void setOpacity(std::uint8_t opacity) override;
    void setGlobalZOrder(float z) override;
    void setSecondDrawOrder(int order) override;
    void setForce2DRender(bool on, bool recursive);
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    // The whole tree's blend; the meshes of that name only get it when a name is given.
    void setBlendFunc(const BlendFunc& blend, const std::string& meshName = {});
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendShapes(const std::string& meshName, const std::map<int, float>& weights);
    void setTexture(const std::string& path);
    void setTexture(Texture2D* texture);

    // Owned child sprites of node, depth first; then, when asked, the sprites on its attach nodes.
    static void collectChildSprite3Ds(const Node* node, std::vector<Sprite3D*>& out, bool withAttachments);
    // Calls visit(Sprite3D*) on each owned child sprite of node, depth first, building no list.
    template <class Visit>
    static void visitOwnedChildSprites(const Node* node, const Visit& visit) {
        for (Node* child : node->getChildren()) {
            if (!child->isOwnBySprite3D()) continue;
            if (auto* sprite = dynamic_cast<Sprite3D*>(child)) visit(sprite);
            visitOwnedChildSprites(child, visit);
        }
    }
    static void getMeshArrayByName(Sprite3D* sprite, const std::string& name, std::vector<Mesh*>& out,
                                   bool withAttachments);
    // The first mesh of that name in the owned tree, or null.
    Mesh* getMeshByName(const std::string& name) const;
    // The sprite's first mesh, else the first of the first owned child sprite that has one.
    Mesh* getFirstMesh() const;

    // --- colour effects, shader code and mesh textures, on the meshes of the sprite tree ---
    // The T-colour entry is tcolorName; the meshes are those named like its last path element.
    // False when all bodies are 0, the shader or entry is missing, or no mesh is named so.
    bool setColorEffect(const std::string& tcolorName, const std::string& vertexShader,
                        const std::string& fragmentShader, const std::string& skinTexture,
                        const std::string& templateTexture, int body1, int body2, int body3, int mode, float bloom);
    // Empty codes take the default texts; all bodies 0 removes the meshes' colour parameters.
    bool setColorEffectEx(const std::string& tcolorName, const std::string& declarationCode,
                          const std::string& colorCode, int body1, int body2, int body3, int mode, float bloom);
    bool setCustomEffect(const std::string& meshName, ShaderState* state);
    bool setCustomShaderCode(const std::string& cacheKey, const std::string& meshName);
    void removeCustomShaderCode(const std::string& meshName);
    void transferShaderStateUniforms(ShaderState* state, const std::string& meshName);
    // A light map on the second UV set, always with repeat wrapping; colorCode mixes it in.
    bool setSecondUVTexture(const std::string& meshName, Texture2D* texture, float lightAmount,
                            const std::string& colorCode);
    void setMeshTexture(const std::string& meshName, Texture2D* texture, bool transparent);
    // Only the twins change, after the render tasks of the frame; the meshes keep their texture.
    void setMeshTextureInRenderQueue(const std::string& meshName, Texture2D* texture, bool transparent);
    // The displayed colour with the opacity as alpha, in [0, 1].
    Vec4 getEffectColour() const;

    // --- effect models ---
    // The action looping an applied mod's clip: a new one stops and releases the previous one,
    // so two clips never fight over the bones.
    void setModAction(Action* action);
    Action* getModAction() const { return modAction_; }
    // The extension of the last mod applied with extension data (retained; null clears it).
    void setModExtension(Ref* extension);
    Ref* getModExtension() const { return modExtension_; }
    // Every mesh of the owned tree: with reset both UV clock targets become time, without it the
    // target only rises to it.
    void setMeshesUVAnimationTime(float time, bool reset);
    // Every mesh of the owned tree carries the mod extension's second UV layer, or not.
    void setMeshesModExtraUVEnabled(bool enabled);

    // --- per-mesh switches: the meshes of that name (every one for the empty name) of the
    // sprite and its owned child sprites, never those under attach nodes ---
    // The bloom map loads only when enabling with a file.
    void enableBloom(bool enable, const std::string& meshName, const std::string& bloomMapFile);
    void enableDrawLine(bool enable, const std::string& meshName);
    void enableEnvTex(const std::string& meshName, bool enable, TextureCube* cube, Texture2D* reflection, float mix);
    void enableFog(const std::string& meshName, bool enable);
    void enableNormalTex(const std::string& meshName, bool enable, Texture2D* texture);
    void enablePriorDraw(const std::string& meshName, bool enable);
    // A negative intensity or power stands for the mesh's own value.
    void enableSpecular(const std::string& meshName, bool enable, float intensity, float power, Texture2D* texture);
    // Every mesh of the tree, attached sprites included; null turns the overlay off.
    void enableOverlayTechnique(const MeshOverlaySource* overlay);
    void setOverlayParams(const Vec4& colour, const Vec4& uvScaleOffset, float threshold);
    // The meshes drop their whole material.
    void removeEffect(const std::string& meshName);
    void setMeshMaterialObj(MaterialObj* material, const std::string& meshName);
    void setCullFaceEnabled(bool enabled, const std::string& meshName);
    // face is GL_FRONT, GL_FRONT_AND_BACK or (anything else) GL_BACK.
    void setCullFaceMode(std::uint32_t face, const std::string& meshName);
    void setDepthTestEnabled(bool enabled, bool forceDepthWrite, const std::string& meshName);
    void setMeshVisible(bool visible, const std::string& meshName);
    bool setOutlineEffect(bool enabled, const std::string& meshName, float width, const std::array<std::uint8_t, 4>& colour,
                          bool flag, bool keepDisplayWidth, std::uint8_t type);
    void setIsBloomMask(bool isMask, const std::string& meshName);
    // With the shadow colour and the ground light's direction when enabling, zeros otherwise.
    void enableAlphaTest(const std::string& meshName, bool enabled);

    // --- shadows ---
    // The sprite, its owned children and the sprites on its attach nodes cast shadow maps, or
    // ground shadows under shadow type 2 (one kind at a time); a repeated value does nothing.
    // The smallest normal float as height stands for the shadow settings' ground height.
    void setCastShadow(bool cast, float groundHeight = FLT_MIN, std::int16_t offsetX = 0, std::int16_t offsetZ = 0);
    // The meshes' cast pass over the owned tree.
    void setShadowMaterial(bool enable);
    // Every owned mesh's ground-shadow pass takes the current colour, light and height.
    void updateGroundShadowParams();
    void refreshGroundShadows() override { updateGroundShadowParams(); }
    // On: the meshes receive the first shadow map whose light shares a bit with lightFlag. Off:
    // they stop; the sprite stays marked while another of its meshes still receives.
    void setReceiveShadow(bool receive, const std::string& meshName, std::uint32_t lightFlag);
    // The receiving half of setReceiveShadow.
    void addShadowReceiverMeshes(const std::string& meshName, std::uint32_t lightFlag);
    // The meshes of that name cast into the shadow maps and the sprite registers as a caster,
    // while a shadow map's light lives; nothing otherwise.
    void addShadowCasterMeshes(const std::string& meshName);
    // True when a mesh outside the name still receives a shadow map.
    bool removeShadowReceiverMeshes(const std::string& meshName);

    // --- state ---
    const std::string& getModelPath() const { return modelPath_; }
    Skeleton3D* getSkeleton() const { return skeleton_; }
    const std::vector<Mesh*>& getMeshes() const { return meshes_; }
    const std::vector<MeshVertexData*>& getMeshVertexDatas() const { return meshVertexDatas_; }
    const std::unordered_map<std::string, AttachNode*>& getAttachments() const { return attachments_; }
    bool isNotReady() const { return notReady_; }
    bool isInFrustum() const { return inFrustum_; }
    bool isAABBCulling() const { return aabbCulling_; }
    bool isSphereCulling() const { return sphereCulling_; }
    float getSphereRadius() const { return sphereRadius_; }
    Vec3 getSphereCenter() const { return sphereCenter_; }
    void setSingleMeshBeChild(bool on) { singleMeshBeChild_ = on; }
    bool isSingleMeshBeChild() const { return singleMeshBeChild_; }
    std::uint32_t getLightMask() const { return lightMask_; }
    // The tree's masks; a sprite's materials are refreshed when the scene's lights that reach it change.
    void setLightMask(std::uint32_t mask);
    // Meshes of the tree with one of these names draw unlit from now on.
    void setLightMaskExcludes(const std::vector<std::string>& names);
    bool isUsingLight() const { return usesLight_; }
    // "specularIntensity", "specularPower" (float), "transparent" (bool), "specularTexName",
    // "normalTexName" (text) of the mesh of that name or the first mesh; empty otherwise.
    using MeshParam = std::variant<std::monostate, float, bool, std::string>;
    MeshParam getParam(const std::string& meshName, const std::string& paramName) const;
    bool isCastShadow() const { return castShadow_ || castGroundShadow_; }
    bool isCastShadowMap() const { return castShadow_; }
    bool isCastGroundShadow() const { return castGroundShadow_; }
    bool isReceiveShadow() const { return receiveShadow_; }
    // Anything that moves bones marks them; the next visit or draw recomputes the matrices.
    void markSkeletonDirty() { skeletonDirty_ = true; }

    // --- clip playback ---
    // Null until the first playback call needs it.
    Sprite3DClipState* getClipState() const { return clipState_.get(); }
    Sprite3DClipState& ensureClipState();
    // Advances the clip state and collects the time the meshes get at the next draw, for the
    // owned child sprites too: they draw the model's other nodes and run on the model's clock.
    void update(float dt) override;
    // The time the meshes of the sprite tree get at the next draw, set by whoever drives the
    // sprite (model emitters).
    void setPendingAnimTime(float dt);
    void pauseAnim();
    // Runs an action over the clip, beside the sprite's own playback, for the bones under
    // rootBoneName (all when empty); null without a clip.
    Animate3D* playSubAnim(Animation3D* clip, float weight, const std::string& rootBoneName);
    void resumeAnim();
    Node& getClipNode() override { return *this; }
    Skeleton3D* getClipSkeleton() override { return skeleton_; }
    void onClipPoseApplied() override { skeletonDirty_ = true; }

protected:
    // For sprites that read their model their own way.
    // Loads a new sprite of a subclass with its own initWithFile: null (deleted) on failure,
    // else autoreleased with the bounding box's size; without a path it runs init.
    template <typename T>
    static T* createLoaded(T* sprite, const std::string* path);
    void resetBeforeLoad();
    void releaseContents();
    // Built from the cache, or started on the worker when asynchronous loading is on; false
    // when the file is to be read here.
    bool buildFromCacheOrWorker(const std::string& path);
    // old (when listed) leaves the vertex datas and is released; fresh joins with old's skin id.
    void replaceVertexData(MeshVertexData* old, MeshVertexData* fresh);
    void setModelPath(const std::string& path) { modelPath_ = path; }
    // The bones stay as they are at the next visit and draw.
    void clearSkeletonDirty() { skeletonDirty_ = false; }
    bool usesFileAABB() const { return useFileAABB_; }
    const AABB& fileAABB() const { return fileAABB_; }
    // A new cache entry of the records and this sprite's vertex datas; the stored one stays.
    void storeInCache(const std::string& path, std::unique_ptr<NodeDatas> nodes,
                      std::unique_ptr<MaterialDatas> materials, const MeshDatas& meshes);

private:
    void releaseModel();
    // The model and the child nodes its records made, before another file fills the sprite.
    void releaseModelAndItsChildren();
    // Leaves the shadow lists before the meshes go.
    void releaseShadowRegistration();
    void castShadowMap(ShadowRegistry& registry, bool cast);
    void castGroundShadow(ShadowRegistry& registry, bool cast, float groundHeight, std::int16_t offsetX,
                          std::int16_t offsetZ);
    void addMesh(Mesh* mesh);
    void addVertexData(MeshVertexData* data, std::uint8_t skinId = 0);
    // Releases the vertex datas (with their skin ids) the predicate picks.
    template <typename Pick>
    void removeVertexDatasIf(Pick&& pick);
    void removeSkinsWhere(bool all, std::uint8_t skinId);
    void widenFileAABB(const AABB& box);
    // Bones, replaced meshes, the skin's meshes and its cache entry from freshly read records.
    void addSkinFromRecords(const std::string& path, std::uint8_t skinId, std::unique_ptr<NodeDatas> nodes,
                            const MeshDatas& meshes, std::unique_ptr<MaterialDatas> materials, bool reportNoSkeleton);
    // Retains the sprite until the completion; a refused job is reported and called back with false.
    void enqueueAsyncJob(std::unique_ptr<AsyncLoadJob> job, void (*task)(AsyncLoadJob&));
    void afterAsyncLoad(AsyncLoadJob& job);
    void afterAsyncLoadImages(AsyncLoadJob& job);
    void afterCachedLoad(const AsyncLoadCallback& callback);
    // The stopping worker dropped the request: reported, called back with false, released.
    void refuseAsyncRequest(const std::string& path, const AsyncLoadCallback& callback);
    // A mesh of draw priority 0 over the arrays, not yet added; null when the arrays make none.
    static Mesh* makeArrayMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                               const std::vector<float>& texCoords, const std::vector<std::uint16_t>& indices,
                               const AABB& box, const std::string& name);
    // A base-model mesh over the arrays, with its vertex data; null when the arrays make none.
    Mesh* addArrayMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                       const std::vector<float>& texCoords, const std::vector<std::uint16_t>& indices,
                       const AABB& box, const std::string& name);
    void addCombinedMeshes(const std::vector<CombinedMeshData>& merged, const std::string& name, LoadRecord& record,
                           const char* line);
    void replaceWithEmptySkeleton();
    void afterAsyncCombine(const std::shared_ptr<CombineJob>& job);
    void afterAsyncCombineImages(CombineJob& job);
    void finishAsyncCombine(CombineJob& job, bool loaded);
    void buildFromRecords(const std::vector<std::unique_ptr<NodeData>>& skeleton,
                          const std::vector<std::unique_ptr<NodeData>>& nodes, const MaterialDatas& materials);
    void useFileAABB(const AABB& box, bool valid);
    // The part's mesh over the first vertex data that has its sub-mesh, skinned and dressed.
    Mesh* makePartMesh(const NodeData& record, const ModelData& part, const MaterialDatas& materials,
                       const std::vector<MeshVertexData*>& vertexDatas, bool bindSkin);
    // The culling result of this pass (kept from the last test unless triggered).
    bool cull(const Mat4& modelView, bool triggered, bool shadowPass, bool drawIt);
    std::vector<Sprite3D*> ownedTree();
    // The meshes of the sprite and its owned child sprites with the name (all for the empty one).
    std::vector<Mesh*> selectMeshes(const std::string& meshName);
    bool findAttachNodeOf(const Node* child) const;

    std::string modelPath_;
    static inline std::uint32_t showingChanges_ = 0;
    Skeleton3D* skeleton_ = nullptr;
    std::vector<MeshVertexData*> meshVertexDatas_;
    std::vector<std::uint8_t> vertexDataSkins_;  // beside meshVertexDatas_
    std::unordered_map<std::uint8_t, std::string> extraSkins_;
    std::unordered_map<std::string, AttachNode*> attachments_;
    BlendFunc blend_{0x302, 0x303};
    std::vector<Mesh*> meshes_;
    AABB cachedAABB_;
    AABB fileAABB_;
    Mat4 cachedAABBTransform_;
    bool aabbDirty_ = true;
    std::uint32_t lightMask_ = 0;
    bool usesLight_ = false;
    std::unique_ptr<Sprite3DClipState> clipState_;
    Action* modAction_ = nullptr;
    Ref* modExtension_ = nullptr;
    float elapsedSinceDraw_ = 0;
    float sphereRadius_ = 0;
    Vec3 sphereCenter_;
    bool sphereCulling_ = false;
    bool aabbCulling_ = true;
    bool cullEffectChildren_ = false;
    bool inFrustum_ = true;
    bool notReady_ = false;
    bool recheckVisibility_ = false;
    bool skeletonDirty_ = true;
    bool bonesChanged_ = true;
    bool useFileAABB_ = false;
    bool singleMeshBeChild_ = false;
    bool castShadow_ = false;
    bool receiveShadow_ = false;
    bool castGroundShadow_ = false;
    bool shadowInFrustum_ = true;
};

template <typename T>
T* Sprite3D::createLoaded(T* sprite, const std::string* path) {
    if (path ? !sprite->initWithFile(*path) : !sprite->init()) {
        delete sprite;
        return nullptr;
    }
    if (path) sprite->contentSize_ = sprite->getBoundingBox().size;
    sprite->autorelease();
    return sprite;
}

}  // namespace engine
