#pragma once
// The per-effect batch renderer: the emitters grouped into batches (one per run of emitters
// sharing a resource), the effect material (HSL and T-colour) and the frame's render group,
// records 66 (begin) and 67 (end) around the batches' own records. Game thread, except the
// record handlers.
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"
#include "engine/renderer/GroupCommand.h"

#include <cstdint>
#include <vector>

namespace Eff3D {

class CEffect;
class CEmitter;
class CEmitterRes;

class EffectMaterial : public engine::Ref {
public:
    std::int16_t hue = 0, saturation = 0, bright = 0;
    engine::Mat4 tColorMatrix;
    bool hslEnabled = false;
    bool tColorEnabled = false;
    bool useZQ2DShader = false;
};

class EffectBatchProxy;
struct BatchDrawValues;

class EffectBatch {
public:
    virtual ~EffectBatch();
    virtual void releaseVertexData() {}
    virtual void createProxy() {}
    virtual void draw(const engine::Mat4& model, const engine::Mat4& view, const engine::Mat4& viewProjection,
                      std::uint16_t batchFlags, std::uint32_t drawFlags) {}
    // Writes record 112 when the batch has a twin.
    virtual void applyMaterial(EffectMaterial* material);

    // A batch of the emitter kind's class, or null for kinds drawn otherwise (nested, overlay).
    static EffectBatch* createForKind(int kind, CEffect* effect);
    bool addEmitter(CEmitter* emitter);

    EffectBatchProxy* proxy = nullptr;
    float order = 0;
    CEmitterRes* res = nullptr;
    CEffect* effect = nullptr;
    std::vector<CEmitter*> emitters;
    std::uint8_t uvFlip = 0;
    std::uint8_t materialDirty = 1;
    int kind = 0;
    // The node's displayed colour and opacity (0 to 1) of the frame being drawn.
    engine::Vec4 color{1, 1, 1, 1};

protected:
    // The draw values of this frame's record.
    BatchDrawValues drawValues(const engine::Mat4& model, const engine::Mat4& view,
                                const engine::Mat4& viewProjection, std::uint16_t batchFlags,
                                std::uint32_t drawFlags) const;
};

// The effect's flags with the batch resource's refraction (0x10) and bloom (1); model batches
// take the effect's flags as they are.
std::uint16_t BatchFlags(const EffectBatch& batch, std::uint16_t effectFlags);

class EffectRendererProxy : public engine::RefProxy {
public:
    engine::GroupCommand group;
};

// Record 66, group begin, and record 67, group end.
struct EffectGroupBeginRecord {
    static constexpr std::uint16_t kId = 66;
    static constexpr std::uint32_t kProxy = 4;  // EffectRendererProxy*
    static constexpr std::uint32_t kModel = 12;
    static constexpr std::uint32_t kGlobalZ = 76;
    static constexpr std::uint32_t kOrderKey = 80;
    static constexpr std::uint32_t kFlags = 84;
    static constexpr std::uint32_t kSize = 88;
};
static_assert(EffectGroupBeginRecord::kModel == EffectGroupBeginRecord::kProxy + sizeof(void*));
static_assert(EffectGroupBeginRecord::kGlobalZ == EffectGroupBeginRecord::kModel + 64);
struct EffectGroupEndRecord {
    static constexpr std::uint16_t kId = 67;
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kSize = 12;
};
static_assert(EffectGroupEndRecord::kSize == EffectGroupEndRecord::kProxy + sizeof(void*));

std::uint32_t RCMD_EffectRendererBegin_impl(const std::uint8_t* record);
std::uint32_t RCMD_EffectRendererEnd_impl(const std::uint8_t* record);

class EffectRenderer {
public:
    EffectRenderer() = default;
    ~EffectRenderer() { clear(); }
    EffectRenderer(const EffectRenderer&) = delete;
    EffectRenderer& operator=(const EffectRenderer&) = delete;

    // Groups the effect's emitters afresh (batches of an earlier load go first).
    void init(CEffect* effect);
    void clear();
    // Deletes the batches (a new load is about to destroy their emitters).
    void dropBatches();
    void draw(float globalZ, const engine::Mat4& model, const engine::Mat4& view, const engine::Mat4& viewProjection,
              std::uint32_t orderKey, std::uint16_t effectFlags, std::uint32_t drawFlags);
    // The colour the batches' next draw records carry.
    void setDisplayColor(const engine::Vec4& color) { m_Color = color; }
    bool hasBatches() const { return !m_Batches.empty(); }
    const std::vector<EffectBatch*>& batches() const { return m_Batches; }

    void setHSL(bool enabled, int hue, int saturation, int bright);
    bool getHSL(int* hue, int* saturation, int* bright) const;
    void setMaterial(EffectMaterial* material);
    EffectMaterial* getMaterial() const { return m_Material; }
    EffectMaterial* ensureMaterial();
    void markMaterialDirty() { m_MaterialDirty = 1; }
    bool isMaterialDirty() const { return m_MaterialDirty != 0; }
    void setUVSchemeDirCam(std::uint8_t on);
    void setUVSchemeRibbon(std::uint8_t on);
    std::uint8_t uvSchemeDirCam() const { return m_UVSchemeDirCam; }
    std::uint8_t uvSchemeRibbon() const { return m_UVSchemeRibbon; }

private:
    void applyUVScheme();

    CEffect* m_Effect = nullptr;
    EffectRendererProxy* m_Proxy = nullptr;
    EffectMaterial* m_Material = nullptr;
    std::vector<EffectBatch*> m_Batches;
    engine::Vec4 m_Color{1, 1, 1, 1};
    std::uint8_t m_UVSchemeDirCam = 0;
    std::uint8_t m_UVSchemeRibbon = 0;
    std::uint8_t m_MaterialDirty = 1;
};

}  // namespace Eff3D
