#pragma once
// The game-thread description of how a 3D mesh is drawn. Materials form a chain: every entry is
// one more pass of the same mesh. Outline and ground-shadow passes are made by the material's own
// setters and marked as automatic passes. Every setter that changes what the render thread uses
// marks the material dirty, which moves its change counter.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/3d/MaterialReceiver.h"
#include "engine/base/Ref.h"
#include "engine/renderer/MaterialParamData.h"

namespace engine {

class ShaderCodeContainer;
class ShaderState;
class Texture2D;
class TextureCube;

class MaterialObj : public DirtyRef {
public:
    static constexpr std::uint32_t kTypeOrdinary = 1;
    static constexpr std::uint32_t kTypeSimpleShader = 2;
    static constexpr std::uint32_t kTypeOutline = 4;
    static constexpr std::uint32_t kTypeGroundShadow = 8;
    static constexpr std::uint32_t kTypeStencilOutline = 0x100;
    // Program needs: the eye position always, the normal varying.
    static constexpr std::uint32_t kTypeNeedsEye = 0x80;
    static constexpr std::uint32_t kTypeNormalVarying = 0x200;

    MaterialObj() { noteChange(); }
    ~MaterialObj() override;

    void setDirty(bool dirty) override;

    const MaterialParamData& getParams() const { return params_; }

    void setDiffuseMode(std::uint8_t mode);
    void setSpecularMode(std::uint8_t mode);
    void setAlbedoParams(bool useModelTex, Texture2D* texture, const Rgba8& color);
    void setMetallicParams(float metallic, float specular, Texture2D* texture, const Rgba8& channel);
    void setRoughnessParams(float roughness, Texture2D* texture, const Rgba8& channel);
    // The script stack goes into the line logged for a null texture.
    void setEnvDualParaboloidMap(Texture2D* texture, float envMix, const std::string& scriptStack = {});
    // At most one environment map is held: each setter drops the other kind.
    void setEnvCubeMap(TextureCube* texture, float envMix);
    void enableEnvAffectAmbient(bool enable, float contribution);
    void setNormalTexture(Texture2D* texture, float mix, bool useModelTex);
    // A non-empty key selects the cached code that mixes the light map in.
    void setSecUVTexture(Texture2D* texture, float lightAmount, const std::string& codeCacheKey = {});
    void setCustomShaderCode(const std::string& key);
    // Null removes the code.
    void setCustomShaderCodeContainer(ShaderCodeContainer* code);
    // Null is ignored; every other call moves the uniforms version.
    void transferShaderStateUniforms(ShaderState* state);
    void enableAlphaTest(bool enable);
    void enableFog(bool enable);
    void setDepthTestEnabled(bool enable);
    void setForceDepthWrite(bool enable);
    void setCullFaceEnabled(bool enable);
    // 1 front, 2 front and back, anything else back.
    void setCullFaceMode(std::uint8_t mode);
    // GL_BACK 0, GL_FRONT 1, anything else 2.
    std::uint8_t getCullFaceMode() const;
    void setBlendFuncOmitPremultipliedAlpha(bool enable);
    void setBlendFunc(std::uint32_t src, std::uint32_t dst);
    void enableTransparentSetting(bool enable);
    // Refused (logged) unless the transparent setting is enabled.
    void setTransparent(bool enable);
    // The mesh's own transparency, without the setting check.
    void syncTransparent(bool enable);
    void setForce2DQueue(bool enable);
    void enablePriorDraw(std::uint32_t order);
    void setStencilBufferFlag(bool enable);
    void setMaterialType(std::uint32_t n);
    void addTypeFlags(std::uint32_t flags);

    void setOutlineEffect(bool enable, float width, const Rgba8& color, bool depthTest, bool keepDisplayWidth,
                          std::uint8_t type);
    void setGroundShadow(bool enable, const float color[4], const float lightDir[3], float groundHeight,
                         std::int16_t offsetX, std::int16_t offsetZ);
    // A new shadow colour or ground light for an existing ground-shadow pass, which keeps its own
    // height and offsets. No dirty mark: the mesh hands the values to its drawn pass itself, and
    // later sends of the chain carry them.
    void updateGroundShadowLight(const float color[4], const float lightDir[3]);

    void setNextMaterialObj(MaterialObj* material);
    MaterialObj* getNext() const { return next_; }
    // The first entry after this one that is not an automatic pass.
    MaterialObj* getNextMaterialObj() const;
    // Autoreleased; automatic passes are cloned, script-set next materials are not.
    MaterialObj* clone() const;

    // Posts the pass to the mesh twin: the first pass (passFlag false) restarts its holder chain,
    // later passes append one holder each.
    virtual void transferMaterialObjParamToRT(bool passFlag, const MaterialReceiver& mesh, bool counterChanged);
    // The mesh's per-frame send of this chain (its head): changes of later entries reach the
    // head, and the whole chain goes again when the head's counter or uniforms version moved or
    // a re-send is asked for.
    void sendChain(const MaterialReceiver& mesh, MaterialSendRecord& record, bool resend);
    // Nothing for sendChain to do: the chain was looked at since the last change of any
    // material and no re-send is asked for. Reads no material.
    static bool isChainUnchanged(const MaterialSendRecord& record, bool resend) {
        return record.sent && !resend && record.chainEpoch == changeEpoch();
    }
    // The shared count of material changes.
    static std::uint64_t changeEpoch() { return s_changeEpoch.load(std::memory_order_relaxed); }

    void bumpUniformsVersion(bool bump);
    bool isUniformsVersionDifferent(std::uint8_t version) const { return version != uniformsVersion_; }
    std::uint8_t getUniformsVersion() const { return uniformsVersion_; }
    // Walks this chain from its end to here: a change of any later entry marks its predecessor
    // dirty (or bumps its uniforms version), so it reaches the head.
    void propagateChainChanges();

    Texture2D* getAlbedoTexture() const { return albedoTexture_; }
    Texture2D* getMetallicTexture() const { return metallicTexture_; }
    Texture2D* getRoughnessTexture() const { return roughnessTexture_; }
    Texture2D* getNormalTexture() const { return normalTexture_; }
    Texture2D* getSecUVTexture() const { return secUVTexture_; }
    Texture2D* getEnvParaboloidMap() const { return envParaboloidMap_; }
    TextureCube* getEnvCubeMap() const { return envCubeMap_; }
    ShaderCodeContainer* getCustomShaderCode() const { return customShaderCode_; }
    ShaderCodeContainer* getSecUVShaderCode() const { return secUVShaderCode_; }
    ShaderState* getUniformSource() const { return uniformSource_; }
    bool isPbrUsed() const { return pbrUsed_ != 0; }
    std::uint32_t getTypeFlags() const { return typeFlags_; }
    bool isAutoPass() const { return autoPass_ != 0; }

protected:
    explicit MaterialObj(std::uint32_t typeFlags) : typeFlags_(typeFlags) { noteChange(); }
    // Stores value into field; marks dirty when it changed.
    template <class T>
    void storeDirtyOnChange(T& field, const T& value) {
        if (field == value) return;
        field = value;
        setDirty(true);
    }
    // Shared by the outline and ground-shadow passes when they are made or cloned.
    void attachAutoPass(MaterialObj* pass);

    MaterialParamData params_;

private:
    // Every material's construction, dirty mark and uniforms bump moves one shared count, so a
    // mesh whose chain was looked at since the last move skips walking it.
    static std::atomic<std::uint64_t> s_changeEpoch;
    static void noteChange() { s_changeEpoch.fetch_add(1, std::memory_order_relaxed); }

    MaterialObj* findAutoPass(std::uint32_t typeBit) const;
    void removeAutoPasses(std::uint32_t typeBit);
    template <class T>
    static void replaceTexture(T*& slot, T* texture);
    static void replaceCode(ShaderCodeContainer*& slot, ShaderCodeContainer* code);

    Texture2D* albedoTexture_ = nullptr;
    Texture2D* metallicTexture_ = nullptr;
    Texture2D* roughnessTexture_ = nullptr;
    Texture2D* normalTexture_ = nullptr;
    Texture2D* secUVTexture_ = nullptr;
    Texture2D* envParaboloidMap_ = nullptr;
    TextureCube* envCubeMap_ = nullptr;
    ShaderCodeContainer* customShaderCode_ = nullptr;
    ShaderCodeContainer* secUVShaderCode_ = nullptr;
    ShaderState* uniformSource_ = nullptr;
    std::uint8_t pbrUsed_ = 0;
    std::uint8_t uniformsVersion_ = 0;
    std::uint8_t seenNextChangeCounter_ = 0;
    std::uint8_t seenNextUniformsVersion_ = 0;
    std::uint32_t typeFlags_ = kTypeOrdinary;
    MaterialObj* next_ = nullptr;
    std::uint8_t autoPass_ = 0;

    friend class MaterialObjOutline;
    friend class MaterialObjGroundShadow;
};

class MaterialObjOutline : public MaterialObj {
public:
    MaterialObjOutline() : MaterialObj(kTypeOutline) {}
    void transferMaterialObjParamToRT(bool passFlag, const MaterialReceiver& mesh, bool counterChanged) override;

    float outlineWidth = 0.3f;
    Rgba8 outlineColor{0, 0, 0, 255};
    std::uint8_t outlineType = 0;
    std::uint8_t keepDisplayWidth = 0;
};

class MaterialObjGroundShadow : public MaterialObj {
public:
    MaterialObjGroundShadow() : MaterialObj(kTypeGroundShadow) {}
    void transferMaterialObjParamToRT(bool passFlag, const MaterialReceiver& mesh, bool counterChanged) override;
    void setLight(const float color[4], const float direction[3]);

    float shadowColor[4] = {0, 0, 0, 0};
    float lightDir[3] = {0, 0, 0};
    float groundHeight = 0.0f;
    std::int16_t offsetX = 0;
    std::int16_t offsetZ = 0;
};

}  // namespace engine
