/*
 * Draws the unit models of each model emitter in a batch and puts a shared effect material on
 * them. Emitters in remnant mode draw through their own remnant batch instead, or not at all
 * without one, and take no material here.
 */
#include "effects/ModelBatches.h"

#include "effects/ModelEmitter.h"
#include "engine/base/Log.h"
#include "sprite3d/Sprite3D.h"

namespace Eff3D {

void ModelEmitterBatch::draw(const engine::Mat4& model, const engine::Mat4&, const engine::Mat4&,
                             std::uint16_t batchFlags, std::uint32_t drawFlags) {
    for (CEmitter* entry : emitters) {
        auto* emitter = dynamic_cast<CModelEmitter*>(entry);
        if (!emitter) {
            engine::logError("ERROR: ModelEmitterBatch::draw invalid emt!");
            continue;
        }
        if (emitter->m_RemnantMode) {
            if (emitter->m_RemnantBatch) emitter->m_RemnantBatch->draw(*emitter, model);
            continue;
        }
        // The dirty flag is cleared after the models are drawn, so bloom is switched on once per
        // change and not on every draw.
        const bool bloom = emitter->m_RenderFlagsDirty && (batchFlags & 1);
        for (engine::Sprite3D* unitModel : emitter->m_Models) {
            // Comparing first spares the recursive walk when the order is unchanged.
            if (unitModel->getGlobalZOrder() != order) unitModel->setGlobalZOrderRecursive(order);
            if (bloom) unitModel->enableBloom(true, "", "");
            unitModel->visit(model, drawFlags);
        }
        emitter->m_RenderFlagsDirty = false;
    }
}

void ModelEmitterBatch::applyMaterial(EffectMaterial* material) {
    for (CEmitter* entry : emitters) {
        auto* emitter = dynamic_cast<CModelEmitter*>(entry);
        if (!emitter || emitter->m_RemnantMode) continue;
        for (engine::Sprite3D* unitModel : emitter->m_Models) CModelEmitter::ApplyEffectMaterial(material, unitModel);
    }
}

}  // namespace Eff3D
