#pragma once
// The model emitters' batch: no twin of its own, it visits each emitter's models inside the
// effect's render group at the batch's order, or hands remnant emitters to their remnant batch.
// Game thread only.
#include "effects/EffectRenderer.h"

namespace Eff3D {

class ModelEmitterBatch : public EffectBatch {
public:
    void draw(const engine::Mat4& model, const engine::Mat4& view, const engine::Mat4& viewProjection,
              std::uint16_t batchFlags, std::uint32_t drawFlags) override;
    // Hands the material to every model; no record, the models carry it.
    void applyMaterial(EffectMaterial* material) override;
};

}  // namespace Eff3D
