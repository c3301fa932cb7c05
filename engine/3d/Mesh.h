#pragma once
// The drawable unit of a 3D model: one sub-mesh of a mesh's vertex data with the textures it
// draws with (one per usage), an optional skin and material. Game thread only; it never calls
// GL. Its twin MeshProxy gets every change through posted render tasks and the records the mesh
// writes each frame.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/2d/SceneServices.h"
#include "engine/3d/Bundle3DData.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/MaterialReceiver.h"
#include "engine/3d/MeshRecords.h"
#include "engine/3d/ShadowRegistry.h"
#include "engine/renderer/MaterialParamData.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Fence.h"
#include "engine/base/HugePageHeap.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class BoneMap;
class MaterialObj;
struct MeshLightData;
class MeshIndexData;
class MeshProxy;
class MeshVertexData;
class MeshSkin;
class ShaderCodeContainer;
class ShaderState;
class ShadowTexture;
class Texture2D;

class TextureCube;

// What the overlay technique takes of an overlay emitter's resource (the effect system fills it).
struct MeshOverlaySource {
    std::string effectName;
    Texture2D* texture = nullptr;  // the default asset's
    std::uint32_t blendSrc = 0x0302, blendDst = 0x0303;
    bool edge = false;
    bool alphaCulling = false;
    Texture2D* alphaCullingTexture = nullptr;
    bool modulateTransparency = false;
};

class Mesh : public Ref, public MaterialReceiver, public ShadowReceiver, public HugePageObject {
public:
    static constexpr int kUsageSpecular = 5;
    static constexpr int kUsageReflection = 10;

    // Autoreleased; the twin draws the sub-mesh with indexId of the index data's vertex data.
    static Mesh* create(const std::string& name, const std::string& indexId, MeshIndexData* indexData, MeshSkin* skin);
    // Floats of 3, 3 and 2 components per vertex (normals and texCoords may be empty).
    static Mesh* createWithArrays(const std::vector<float>& positions, const std::vector<float>& normals,
                                  const std::vector<float>& texCoords, const std::vector<std::uint16_t>& indices,
                                  const AABB& aabb);
    static Mesh* createWithVertices(const std::vector<float>& vertices, int vertexSizeInFloats,
                                    const std::vector<std::uint16_t>& indices,
                                    const std::vector<MeshVertexAttrib>& attribs, const AABB& aabb);
    ~Mesh() override;

    bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void setTexture(Texture2D* texture, int usage, bool rememberFileName, bool refreshMaterialIds);
    void setDiffuseTexture(Texture2D* texture) { setTexture(texture, kUsageDiffuse, true, true); }
    // Through the default-extension loader; false, and nothing changes, when no texture loads.
    bool setTextureFile(const std::string& path, int usage = kUsageDiffuse);
    Texture2D* getTexture(int usage) const override;
    Texture2D* getDiffuseTexture() const { return getTexture(kUsageDiffuse); }
    void setTransparentTexture(bool on);
    bool hasTransparentTexture() const { return transparentTexture_; }
    // The mesh's own specular values, which a negative value in enableSpecular stands for.
    void setSpecularValues(float intensity, float power) { specularIntensity_ = intensity, specularPower_ = power; }
    MaterialHolderChain* getHolderChain() const override;

    void setSkin(MeshSkin* skin, bool recomputeAABB);
    void setMeshIndexData(MeshIndexData* indexData, bool recomputeAABB);
    void calculateAABB();
    // A new skin over another skeleton's bones (by this skin's bone names, in skin order) with
    // this skin's inverse bind poses. Null without skin, skeleton or bones, and when the
    // skeleton lacks one of the bones (the palette rows would no longer match the vertices).
    MeshSkin* createSkinForSkeleton(const BoneMap* skeletonBones) const;
    void setVisible(bool visible);
    void setForceTransparent(bool transparent);
    void enableDrawLine(bool on);
    void setNoLighting(bool on);
    // Replaces the geometry of the mesh's vertex data; the twin draws the new first sub-mesh.
    void editMeshData(const std::vector<float>& vertices, int vertexSizeInFloats,
                      const std::vector<std::uint16_t>& indices, const std::vector<MeshVertexAttrib>& attribs,
                      const AABB& aabb);
    // Blocks until the render thread answers; 0 while the twin has no index data.
    int getIndexCountSync();

    // The frame's records: what changed (render flags, material, lights, palette), then the draw.
    // colour is the sprite's displayed colour with its opacity as alpha, all in [0, 1]. Inline:
    // an unchanged mesh's draw is its checks and its draw record, in the caller's loop.
    inline void draw(float globalZ, const Mat4& transform, std::uint32_t flags, bool lit, std::uint32_t spriteLightMask,
              const Vec4& colour, std::uint32_t drawOrderKey, float frameTime);
    // Writes the lights when the effective mask or a light changed; counts, changed and written
    // are results the caller starts at 0 and false.
    void gatherLights(bool useShaderLights, std::uint32_t spriteLightMask, std::uint32_t& counts, bool& changed,
                      bool& written);
    // The owning sprite asks for the palette with the next draw when its bones moved.
    void setPaletteRequest(bool request) {
        paletteRequest_ = request;
        if (request) dropQuietDraw();
    }

    // Material: every setter below installs a new material first when the mesh has none.
    void setMaterialObj(MaterialObj* material);
    void ensureMaterialObj();
    bool isTransparent() const;
    void setTransparent(bool transparent);
    void setCullFaceEnabled(bool enable);
    void setCullFaceMode(std::uint8_t mode);
    void setDepthTestEnabled(bool enable);
    void setForceDepthWrite(bool enable);
    void setBlendFunc(std::uint32_t src, std::uint32_t dst, bool keep);
    void enablePriorDraw(std::uint32_t order);
    void enableFog(bool enable);
    // Null removes the material's custom code, when it has some.
    void setCustomShaderCode(ShaderCodeContainer* code);
    // The state's uniforms reach the material's custom code, or else the main pass's program.
    void transferShaderStateUniforms(ShaderState* state);
    // The main pass's program state becomes the holder's, on the render thread.
    void requestShaderState(ShaderState* holder);
    // The twin rebuilds its programs at its next draw.
    void refreshProxyMaterial();

    // ---- render effects (each reaches the twin as a posted task or a record) ----
    void enableAlphaTest(bool on, const Vec4& shadowColor, const Vec3& lightDir);
    // Null turns the overlay off.
    void enableOverlayTechnique(const MeshOverlaySource* overlay);
    void setOverlayParams(const Vec4& colour, const Vec4& params, float cullingValue);
    // Without a mask the dummy texture is sent and the mask flag is off.
    void enableUVAnimation(bool on, const Vec2& speed, Texture2D* mask, const Vec2& loopLimits, const Vec2& offset,
                           const Vec2& repeat);
    void enableMaskUVAnimation(bool on, const Vec2& speed, Texture2D* colour, Texture2D* mask, int uvSpace,
                               float uvBlend, const Vec2& loopLimits, const Vec2& offset, const Vec2& repeat);
    // The UV clock is made when missing.
    void setUVAnimationTime(float time, bool reset);
    void setUVAnimationManual(bool on);
    // The mesh draws the mod extension's second UV layer (its shader code is installed apart).
    void setModExtraUVEnabled(bool on);
    void setHSL(bool on, int hue, int saturation, int lightness, bool variant2D);
    // An intensity or power below 0 takes the mesh's default.
    void enableSpecular(bool on, float intensity, float power, Texture2D* texture);
    void enableEnvTex(bool on, TextureCube* environment, Texture2D* reflection, float value);
    void setEffectBlendFunc(std::uint32_t src, std::uint32_t dst);
    void setColorEffect(ShaderState* state, const std::string& skinPath, const std::string& templatePath,
                        const Vec4& colour);
    // A null skin is the diffuse texture.
    void setColorEffectTextures(ShaderState* state, Texture2D* skin, Texture2D* tcolorTemplate, const Vec4& colour);
    void setCustomEffect(ShaderState* state, const Vec4& colour);
    // Receives the light's shadow map; null stops receiving.
    void setShadowLight(ShadowTexture* light);
    void setShadowLightIfUnset(ShadowTexture* light);
    ShadowTexture* getShadowLight() const { return shadowLight_; }
    ShadowTexture* getShadowTexture() const override { return shadowLight_; }
    void setShadowTexture(ShadowTexture* light) override { setShadowLight(light); }
    // A ground-shadow caster's passes take a new shadow colour and light: the material's own
    // ground-shadow pass keeps its height and offsets, the extra ground-shadow entry takes height.
    void updateGroundShadowParams(const Vec4& colour, const Vec3& lightDir, float height);
    void setCastShadow(bool on);
    void setOutlineEffect(bool on, float width, const Rgba8& colour, bool depthTest, bool keepDisplayWidth,
                          std::uint8_t type);
    // The smallest normal float as height takes the shadow settings' ground height.
    void setGroundShadow(bool on, float height, std::int16_t offsetX, std::int16_t offsetZ);
    void setNoOutline(bool on);
    void enableBloom(bool on, Texture2D* texture);
    void enableBloomMask(bool on);

    MeshProxy* getProxy() const { return proxy_; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // Names the model file and material in the render side's line about a missing diffuse texture.
    void setModelSource(const std::string& file, const std::string& material);
    MeshSkin* getSkin() const { return skin_; }
    MeshIndexData* getMeshIndexData() const { return indexData_; }
    MaterialObj* getMaterialObj() const { return material_; }
    const AABB& getAABB() const { return aabb_; }
    bool isVisible() const { return visible_; }
    bool hasNormal() const;
    const std::string& getTextureFileName() const { return textureFileName_; }
    float getSpecularIntensity() const { return specularIntensity_; }
    float getSpecularPower() const { return specularPower_; }
    bool isDrawLine() const { return drawLine_; }
    bool isNoLighting() const { return noLighting_; }
    bool isForceTransparent() const { return ownTransparent_; }
    void setVisibilityCallback(std::function<void()> callback) { visibilityCallback_ = std::move(callback); }
    std::uint8_t getDrawPriority() const { return drawPriority_; }
    void setDrawPriority(std::uint8_t priority) { drawPriority_ = priority; }
    std::uint32_t getLastLightMask() const { return lastLightMask_; }

protected:
    // What every frame's draw reads comes first, together: an unchanged mesh's draw reads the
    // object's first line of fields alone.
    MeshProxy* proxy_ = nullptr;
    // The materials' change count when the last draw left nothing for the next to send but its
    // draw record; kNotQuiet after any change that gives the next draw more to do.
    std::uint64_t quietEpoch_ = kNotQuiet;
    bool visible_ = true;
    bool ownTransparent_ = false;
    bool materialRefreshRequest_ = true;
    bool renderFlagsRequest_ = true;
    bool drawLine_ = false;
    bool noLighting_ = false;
    bool paletteRequest_ = true;
    std::uint32_t lastLightMask_ = 0;
    std::uint32_t lastLightCounts_ = 0;
    MaterialObj* material_ = nullptr;
    MeshSkin* skin_ = nullptr;
    ShadowTexture* shadowLight_ = nullptr;
    MaterialSendRecord materialSent_;
    RenderFence fence_;
    std::map<int, Texture2D*> textures_;
    std::string name_;
    MeshIndexData* indexData_ = nullptr;
    // The index data's vertex data, kept so that its boxes and twin outlive whoever made it.
    MeshVertexData* vertexData_ = nullptr;
    AABB aabb_;
    std::function<void()> visibilityCallback_;
    std::string textureFileName_;
    float specularIntensity_ = 1.0f;
    float specularPower_ = 32.0f;
    bool transparentTexture_ = false;
    std::uint8_t drawPriority_ = 0;
    MeshLightData* lightData_ = nullptr;
    // What the twin last got of the shadow light; every value goes again after a new light.
    bool shadowValuesDue_ = true;
    Vec4 shadowColorSent_;
    float shadowFadeSent_ = 0;
    float shadowFocusSent_ = 0;

private:
    static constexpr std::uint64_t kNotQuiet = ~std::uint64_t(0);
    // Every setter that gives the next draw something to send besides its draw record calls it.
    void dropQuietDraw() { quietEpoch_ = kNotQuiet; }
    void writeShadowRecords(const Mat4& transform, std::uint32_t flags);
    // The draw's records ahead of the draw record, in their order.
    void writeFrameChanges(const Mat4& transform, std::uint32_t flags, bool lit, std::uint32_t spriteLightMask,
                           bool& lightsChanged, bool& lightsWritten);
    // The draw of a mesh that may have something to send first (or is hidden or has no twin),
    // kept out of the unchanged mesh's path.
    [[gnu::noinline]] void drawWithChanges(float globalZ, const Mat4& transform, std::uint32_t flags, bool lit,
                                           std::uint32_t spriteLightMask, const Vec4& colour,
                                           std::uint32_t drawOrderKey, float frameTime);
    [[gnu::always_inline]] void writeDrawRecord(float globalZ, const Mat4& transform, std::uint32_t flags,
                                                       bool lit, const Vec4& colour, std::uint32_t drawOrderKey,
                                                       float frameTime, bool lightsChanged, bool lightsWritten);
};

inline void Mesh::writeDrawRecord(float globalZ, const Mat4& transform, std::uint32_t flags, bool lit, const Vec4& colour,
                                  std::uint32_t drawOrderKey, float frameTime, bool lightsChanged, bool lightsWritten) {
    using R = MeshDrawRecord;
    if (std::uint8_t* record = beginCommandRecord(*Director::getInstance()->getCommandBuffer(), R::kSize,
                                                  mesh_command::kMeshDraw, 0)) {
        writeCommandField(record, R::kProxy, proxy_);
        writeCommandField(record, R::kGlobalZ, globalZ);
        writeCommandField(record, R::kDrawOrderKey, drawOrderKey);
        writeCommandField(record, R::kTransform, transform.m);
        writeCommandField(record, R::kFlags, flags);
        const float rgba[4] = {colour.x, colour.y, colour.z, colour.w};
        writeCommandField(record, R::kColor, rgba);
        writeCommandField(record, R::kFrameTime, frameTime);
        const std::uint8_t bytes[5] = {std::uint8_t(lit), std::uint8_t(lightsChanged), std::uint8_t(lightsWritten),
                                       std::uint8_t(materialRefreshRequest_),
                                       std::uint8_t(isRenderTargetActive())};
        writeCommandField(record, R::kLit, bytes);
    }
}

inline void Mesh::draw(float globalZ, const Mat4& transform, std::uint32_t flags, bool lit,
                       std::uint32_t spriteLightMask, const Vec4& colour, std::uint32_t drawOrderKey, float frameTime) {
    // An unchanged mesh writes its draw record alone: nothing of it changed since a draw that
    // left nothing to send, no material changed since, and no lights are to be gathered.
    if (quietEpoch_ == MaterialObj::changeEpoch() && (!lit || noLighting_))
        return writeDrawRecord(globalZ, transform, flags, lit, colour, drawOrderKey, frameTime, false, false);
    drawWithChanges(globalZ, transform, flags, lit, spriteLightMask, colour, drawOrderKey, frameTime);
}

}  // namespace engine
