#pragma once
// The model emitter: every unit is a 3D model, loaded from the model file an effect model (mod)
// names or copied from the 3D sprite carrying the effect, placed by the unit's world matrix,
// tinted, animated and dressed by the mod. Models of dead units wait in a small spare pool.
// Models are no scene-graph children: the effect's model batch draws them. Game thread only.
#include "effects/Emitter.h"
#include "effects/ModelRemnants.h"
#include "engine/kit/Math.h"

#include <string>
#include <vector>

namespace engine {
class Sprite3D;
}

namespace Eff3D {

class CModelEmitterRes;
class CModReader;
class EffectMaterial;

class CModelEmitter : public CEmitter {
public:
    // Spare models kept for reuse; sprite copies are cheap to keep and frequent.
    static constexpr std::size_t kSpareModels = 3;
    static constexpr std::size_t kSpareSpriteCopies = 8;

    CModelEmitter(CEffect* effect, CModelEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit);
    ~CModelEmitter() override;

    void InitEffectUnit(CEffect* effect, const std::uint16_t* indices, std::size_t count) override;
    void ReleaseUnits(CEffect* effect, const std::uint16_t* indices, std::size_t count) override;
    void Update(CEffect* effect, engine::Camera* camera) override;
    void Pause(bool pause) override;
    void UpdateParticles(float step, CEffect* effect) override;
    void EnableRenderFlag(std::uint16_t mask) override;
    void DisableRenderFlag(std::uint16_t mask) override;

    void ApplyEffectMod(engine::Sprite3D* model, CModReader* mod, bool reused, const CModelEmitterRes& res,
                        bool uvScheme);
    // The effect material's HSL and T-colour on one model (nothing without both).
    static void ApplyEffectMaterial(EffectMaterial* material, engine::Sprite3D* model);

    const CModelEmitterRes& ModelRes() const;
    const std::vector<engine::Sprite3D*>& Models() const { return m_Models; }
    const std::vector<engine::Sprite3D*>& SparePool() const { return m_SparePool; }

    std::vector<engine::Sprite3D*> m_Models;
    bool m_AnchorSet = false;
    engine::Mat4 m_Anchor;
    std::vector<engine::Sprite3D*> m_SparePool;
    ModelRemnantBatch* m_RemnantBatch = nullptr;  // remnant mode only, retained
    int m_RemnantType = 0;
    bool m_RemnantMode = false;
    // Types 2 and 3: the reference pose every remnant is refreshed from, captured once.
    bool m_PoseCaptured = false;
    PoseSnapshot m_Pose;

private:
    void InitRemnants(CEffect* effect, const std::uint16_t* indices, std::size_t count);
    // The remnant's palettes of this frame, by the remnant type.
    void CaptureRemnant(ModelRemnantItem& remnant, engine::Sprite3D& sprite, std::uint16_t age);
    // A new model of the mod's model file, or null (reported).
    engine::Sprite3D* LoadModel(CModReader& mod);
    // The spare pool's last model, retained for the unit with its nested effects gone; or null.
    engine::Sprite3D* TakeSpare();
    void SetUpModel(CEffect* effect, engine::Sprite3D* model);
};

// The remnant type (0 to 5) the resource's timing switches choose.
int RemnantTypeOf(const CModelEmitterRes& res);

}  // namespace Eff3D
