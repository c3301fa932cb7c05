#pragma once
// The sprite whose look a 2D material drives (grey, light, HSL, blur, repeat, low colour,
// T-colour, simple palette, palettes of IGS images and palette projects, custom code or shader,
// extra passes). The material is made on the first effect call and a private plain one is
// dropped again at draw time, so a shader sprite without effects draws exactly like a sprite
// (record 17); with a material it draws with record 95 after posting the changed material.
// Game thread.
#include <array>
#include <string>
#include <vector>

#include "engine/2d/Sprite.h"
#include "spritex/MaterialObj2D.h"

namespace engine {

class CImages;
class CImagesRes;
class ShaderSpriteProxy;
class ShaderState;

class ShaderSprite : public Sprite {
public:
    static ShaderSprite* create(const std::string& file);
    static ShaderSprite* createWithFileAndRect(const std::string& file, const Rect& rect);
    static ShaderSprite* createEmpty();
    static ShaderSprite* createWithSpriteFrame(SpriteFrame* frame);
    static ShaderSprite* createWithSpriteFrameName(const std::string& name);
    static ShaderSprite* createWithTexture(Texture2D* texture);
    static ShaderSprite* createWithTextureAndRect(Texture2D* texture, const Rect& rect, bool rotated);
    ShaderSprite() = default;
    ~ShaderSprite() override;

    bool initProxy() override;
    ShaderSpriteProxy* getShaderProxy() const;

    // --- material ---
    MaterialObj2D* getOrCreateMaterialObj();
    void setMaterialObj(MaterialObj2D* material);
    // Hands the material out (it is then no longer private).
    MaterialObj2D* getMaterialObj();
    MaterialObj2D* peekMaterialObj() const { return material_; }
    std::uint8_t materialSharing() const { return sharing_; }
    void resetMaterialObj();
    bool dropUnusedMaterialObj();
    virtual void clearEffects();

    // --- effects ---
    void setGrey(bool on);
    bool isGrey() const { return material_ && material_->isGrey(); }
    void setLight(int32_t level);
    void setHSL(bool on, int32_t hue, int32_t saturation, int32_t brightness);
    std::array<int32_t, 4> getHSL() const;
    void setBlur(bool on, float radius, float samples);
    void setRepeat(bool on, int32_t type);
    void setLowColor(bool on);
    bool setSimplePal(bool on, const std::array<float, 9>& c);
    void setTColor(const std::string& name, int32_t r, int32_t g, int32_t b);
    bool setTColorEx(const std::string& maskFile, Texture2D* mask, const std::string& name, int32_t r, int32_t g,
                     int32_t b);
    void setCustomEffect(ShaderState* state, bool enableBatchDraw);
    bool setCustomShaderCode(const std::string& key);
    void transferShaderStateUniforms(ShaderState* state);
    void setInstanceRender(bool on);
    void updateInstanceMatrices(const std::vector<Mat4>& matrices, bool drawSelf);
    virtual void setPalTexture(Texture2D* texture);

    // --- palettes ---
    bool loadZQ2DPalProject(const std::string& project, const std::string& package);
    bool setZQ2DPalProject(const std::vector<int32_t>& regionIds);
    virtual bool setPalWithImageRes(CImagesRes* res);
    virtual bool setIgsPalShader(CImages* images);
    virtual void setPalProject(CImages* images);

    // --- sprite overrides ---
    void setTexture(Texture2D* texture) override;
    using Sprite::setTexture;
    void setBlendFunc(const SpriteBlendFunc& blend) override;
    void updateBlendFunc() override;
    void syncProxy() override;
    // Selects the default program of the texture kind.
    void updateShader();
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    // Exactly a shader sprite (subclasses visit their own way).
    bool hasOwnLeanVisit() const override;
    // The lean visit of a sprite whose one material has nothing to post: its draw record alone.
    LeanVisit visitOwnLean(SpriteVisitRun& run) override;

protected:
    // Whether a material of the chain sends the sprite to the depth-sorted (3D) queue.
    virtual bool materialsForce3DQueue() const;

private:
    bool checkShaderTextureReady();
    void drawWithMaterial(const Mat4& transform, std::uint32_t flags);
    void postMaterialChain(bool rebuild);
    void postEffectUniforms();
    // What the lean visit leaves to the general one: no material (the sprite draws as a plain
    // one), a chain, T-colour, instances, the 3D queue, a material to post or to drop.
    bool materialAllowsLeanVisit() const;
    // A change of what materialAllowsLeanVisit reads of the sprite, or of what it writes.
    void noteOwnStateChange() {
        ownLeanEpoch_ = 0;
        invalidateRetainedRecords();
    }
    inline void writeDrawRecord(const Mat4& transform, std::uint32_t flags, ZQCommandBuffer& buffer, bool rtPass,
                                const void* canvas);
    // Effect flags become (flags AND keep) OR 1 with the dropped effects' parameters reset.
    void resetKeeping(std::uint32_t keep);

    MaterialObj2D* material_ = nullptr;
    std::uint8_t postedShader_ = 0;
    std::uint8_t postedParams_ = 0;
    std::uint8_t sharing_ = 0;
    bool instanceMatricesChanged_ = false;
};

}  // namespace engine
