#pragma once
// The 2D material of a shader sprite: which fragment effects run, the blend and depth state of
// the draw, palette state, and further passes as a chain of next materials. Changes are found
// by two counters: the shader change counter (another shader variant is needed) and the
// parameter counter (only new uniform or state values). Every change of what a sprite's draw
// reads of its material is also noted for the kept records of the sprites' parents
// (noteSharedDrawStateChange). Game thread only.
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"
#include "engine/renderer/TColorManager.h"
#include "engine/renderer/TColorMatrices.h"
#include "palimage/PalProjectRes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CImages;
class ShaderCodeContainer;
class ShaderSprite;
class ShaderState;
class Texture2D;

enum MaterialEffect : uint32_t {
    kEffectNone = 0x1,
    kEffectGrey = 0x2,
    kEffectLight = 0x4,
    kEffectHSL = 0x8,
    kEffectBlur = 0x10,
    kEffectRepeat = 0x20,
    kEffectTColor = 0x80,
    kEffectPalProject = 0x100,
    kEffectCustomCode = 0x800,
    kEffectLowColor = 0x4000,
    kEffectSimplePal = 0x10000,
    kEffectCustomShader = 0x40000,
};

struct MaterialParamData2D {
    uint32_t stateFlags = 0;
    uint32_t blendSrc = 770;
    uint32_t blendDst = 771;
    uint8_t blendEquation = 0;
    uint8_t stencilBuffer = 0;
    uint8_t transparent = 0;
    uint8_t force3DQueue = 0;
    uint8_t blendEnabled = 1;
    uint8_t depthTestEnabled = 1;
    uint8_t forceDepthWrite = 0;
    uint8_t explicitBlendFunc = 0;
    uint8_t batchDraw = 1;
};

struct MaterialEffectParams {
    static constexpr int32_t kNeutralLight = 8;
    int32_t light = kNeutralLight;
    int16_t hue = 0, saturation = 0, brightness = 0;
    int32_t repeatType = 0;
    float blurRadius = 4.0f;
    float blurSamples = 3.0f;

    // Resets the parameters of the effects whose bits are not in the mask (all for 0).
    void clearExcept(uint32_t mask);
};

struct PalProjectState {
    std::vector<int32_t> regionIds;
    std::vector<CImages*> images;
    CImages* current = nullptr;
    CPalProjectRes* project = nullptr;
    int32_t light = 8;
    bool grey = false;
    std::array<int32_t, 9> projectParams{};
    std::array<int32_t, 3> setValues{};
    ~PalProjectState();
};

struct MaterialPalState {
    Texture2D* paletteTexture = nullptr;
    std::unique_ptr<PalProjectState> palProject;
    std::optional<Mat4> simplePal;
    std::unique_ptr<TColorMatrices> tcolor;
    std::string tcolorName;
    std::string tcolorKey;  // "%d,%d,%d" of the three colour indexes
    int32_t configState = 0;   // 2 once the entry's matrices are applied
    int32_t textureState = 0;  // 2 once the mask texture is loaded (or there is none)
    int32_t imageSourced = 1;
    ~MaterialPalState();
};

class MaterialObj2D : public DirtyRef {
public:
    static MaterialObj2D* create();
    ~MaterialObj2D() override;

    void setDirty(bool dirty) override;
    uint8_t shaderCounter() const { return getChangeCount(); }
    uint8_t paramCounter() const { return paramCounter_; }

    void setGrey(bool on);
    bool isGrey() const { return flags_ & kEffectGrey; }
    void setLight(int32_t level);
    bool isLightOn() const { return flags_ & kEffectLight; }
    void setHSL(bool on, int32_t hue, int32_t saturation, int32_t brightness);
    std::array<int32_t, 4> getHSL() const;
    void setBlur(bool on, float radius, float samples);
    std::array<int32_t, 3> getBlur() const;
    void setRepeat(bool on, int32_t type);
    std::array<int32_t, 2> getRepeat() const;
    bool setSimplePal(bool on, const std::array<float, 9>& c);
    void setPalTexture(Texture2D* texture);
    // T-colour: mask-based recolouring from a T-colour manager entry.
    void setTColor(const std::string& name, int32_t r, int32_t g, int32_t b, bool asyncTexture);
    bool setTColorEx(const std::string& maskFile, Texture2D* mask, const std::string& name, int32_t r, int32_t g,
                     int32_t b);
    bool applyPendingTColor(bool asyncTexture);
    void setLowColor(bool on);

    void setBlendFunc(uint32_t src, uint32_t dst);
    // The blend derived from the texture: no counter moves.
    void adoptBlendFunc(uint32_t src, uint32_t dst) { params_.blendSrc = src, params_.blendDst = dst; }
    std::array<uint32_t, 2> getBlendFunc() const { return {params_.blendSrc, params_.blendDst}; }
    void setBlendEquation(uint8_t equation);
    void enableBlend(bool on);
    void setDepthTestEnabled(bool on);
    void setForceDepthWrite(bool on);
    void setForce3DQueue(bool on) { setByte(params_.force3DQueue, on); }
    void setTransparent(bool on) { setByte(params_.transparent, on); }
    void setStencilBufferFlag(bool on) { setByte(params_.stencilBuffer, on); }
    void setBlendFuncOmitPremultipliedAlpha(bool on) { setByte(params_.explicitBlendFunc, on); }
    void setForceBatchDraw(bool on) { setByte(params_.batchDraw, on); }
    bool isForce3DQueue() const { return params_.force3DQueue; }
    bool isTransparent() const { return params_.transparent; }
    bool getStencilBufferFlag() const { return params_.stencilBuffer; }

    void setCustomShader(ShaderState* state, bool enableBatchDraw);
    ShaderState* getCustomShader() const { return customShader_; }
    void transferShaderStateUniforms(ShaderState* state);
    void setCustomShaderCode(ShaderCodeContainer* container);
    ShaderCodeContainer* getCustomShaderCode() const { return code_; }

    // Writes the material's records (144, then 145 to 147 as its state asks) for the sprite's twin.
    void postToRenderThread(bool chained, ShaderSprite* sprite, bool rebuild);
    ShaderState* getUniformSource() const { return uniformSource_; }

    void setNextMaterialObj(MaterialObj2D* next);
    MaterialObj2D* getNextMaterialObj() const { return next_; }
    MaterialObj2D* clone() const;
    void clearMode(uint32_t keep);

    void setInstanceMatrices(const std::vector<Mat4>& matrices, bool drawSelf);
    const std::vector<Mat4>* instanceMatrices() const { return instances_.get(); }
    void setInstanceRender(bool on);
    bool isInstanceRender() const { return instanceRender_ && instances_ && !instances_->empty(); }

    // Walks the chain tail first so that a change anywhere surfaces in this head's counters.
    void foldChainCounters();

    MaterialPalState& palState();
    MaterialPalState* palStateIfAny() const { return pal_.get(); }
    void dropPalState() { pal_.reset(); }

    uint32_t flags() const { return flags_; }
    void setFlag(uint32_t bit, bool on);
    const MaterialParamData2D& params() const { return params_; }
    const MaterialEffectParams& effects() const { return effects_; }

private:
    MaterialObj2D() = default;
    void bumpParams();
    void setByte(uint8_t& field, bool on);
    void setStateFlag(uint32_t bit, bool on);
    void clearTColor();
    void applyTColorEntry(TColorManager::TColor& entry, bool asyncTexture, Texture2D* mask);

    MaterialParamData2D params_;
    MaterialEffectParams effects_;
    uint32_t flags_ = kEffectNone;
    ShaderState* customShader_ = nullptr;
    ShaderState* uniformSource_ = nullptr;
    ShaderCodeContainer* code_ = nullptr;
    std::unique_ptr<MaterialPalState> pal_;
    std::unique_ptr<std::vector<Mat4>> instances_;
    bool instanceRender_ = false;
    MaterialObj2D* next_ = nullptr;
    uint8_t paramCounter_ = 0;
    uint8_t seenNextShader_ = 0;
    uint8_t seenNextParams_ = 0;
};

}  // namespace engine
