#pragma once
// The render effects a mesh twin carries beside its material: extra passes (ground shadow,
// bloom mask), the colour-replacement record, bloom, and the dynamic effect (overlay, UV and
// masked UV animation, HSL) whose pass replaces the main pass while any of them is on. The
// program builder reads the base part; everything here lives and dies on the render thread
// with the twin. Textures held here carry one reference each.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/3d/MeshCommand.h"
#include "engine/kit/Math.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/MeshEffectSettings.h"

namespace engine {

class Material;
class Pass;
class Ref;
class Texture2DProxy;

// An extra pass of the mesh drawn by someone else: the instanced batch (ground shadow) or the
// bloom post-process (bloom mask).
struct MeshEffectPass {
    static constexpr std::uint8_t kGroundShadow = 4;
    static constexpr std::uint8_t kBloomMask = 8;

    MeshEffectPass(Material* material, std::uint8_t flags);
    ~MeshEffectPass();
    MeshEffectPass(const MeshEffectPass&) = delete;
    MeshEffectPass& operator=(const MeshEffectPass&) = delete;

    MeshCommand command;
    Material* material;  // retained; its first pass is drawn
    std::uint8_t flags;
};

struct MeshBloomSettings {
    static constexpr std::uint16_t kOn = 0x1;

    ~MeshBloomSettings();

    std::uint16_t flags = 0;
    std::unique_ptr<MeshCommand> command;  // made when a bloom texture is set
    Texture2DProxy* texture = nullptr;
};

// The colour replacement: the template is the T-colour texture, the skin the base texture.
struct MeshColorEffect : MeshTColorSettings {
    MeshColorEffect() = default;
    MeshColorEffect(const MeshColorEffect&) = delete;
    MeshColorEffect& operator=(const MeshColorEffect&) = delete;
    // Releases both textures; the colour table goes back to the game thread for release.
    ~MeshColorEffect();
    void setTemplate(Texture2DProxy* texture);
    void setSkin(Texture2DProxy* texture);

    Ref* tcolorObject = nullptr;  // a game-thread object
};

struct ZqEffect : MeshEffectPassSettings {
    ZqEffect();
    ~ZqEffect();
    ZqEffect(const ZqEffect&) = delete;
    ZqEffect& operator=(const ZqEffect&) = delete;

    bool anyOn() const { return overlay || uvAnimation || maskUVAnimation || hsl; }
    bool animatesUV() const { return uvAnimation || maskUVAnimation; }
    // Advances the clock by a frame (or up to the manual target), wrapping at an hour.
    void advanceTime(float delta);
    // The per-axis bias of the current time, until an axis has run its loops.
    void updateBias();

    Pass* pass;  // owned
    bool ownBlend = false;
    bool manualTime = false;
    bool modExtraUV = false;  // the mod extension's second layer is on
    GLenum blendSrc = GL_ONE;
    GLenum blendDst = GL_ZERO;
    Vec2 uvSpeed{0, 0};
    Vec2 uvBias{0, 0};
    Vec2 loopLimits{0, 0};
    Vec2 loopCounters{0, 0};
    Vec2 uvOffset{0, 0};
    Vec3 hslValue{0, 0, 0};
    float time = 0;
    float timeTarget = 0;
    float lastTarget = 0;
};

struct MeshRenderEffects : MeshEffectSettings {
    MeshRenderEffects();
    ~MeshRenderEffects();

    // The first pass whose flags meet the mask, or null.
    MeshEffectPass* findByFlag(std::uint8_t mask) const;
    void removeByFlag(std::uint8_t mask);
    ZqEffect* ensureZqEffect();
    void setColorEffect(std::unique_ptr<MeshColorEffect> record);
    // True while the dynamic effect's pass stands in for the main pass.
    bool dynamicEffectOn() const { return zq && zq->anyOn(); }

    std::vector<std::unique_ptr<MeshEffectPass>> passes;
    std::unique_ptr<MeshColorEffect> colorEffect;
    std::unique_ptr<MeshBloomSettings> bloom;
    std::unique_ptr<ZqEffect> zq;
    float groundShadowHeight = 0;
    std::int16_t groundShadowOffsetX = 0;
    std::int16_t groundShadowOffsetZ = 0;
    bool fogPending = false;
    bool noOutline = false;
};

}  // namespace engine
