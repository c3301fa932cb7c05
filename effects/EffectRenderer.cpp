/*
 * Turns an effect's emitters into batches and writes each frame's draw as commands bracketed by a
 * group begin and end record. init must come first: it installs the record handlers, makes the
 * renderer's proxy and groups the emitters, and until then draw returns without writing. In draw,
 * each batch gets the current colour and, when something is dirty, the material before its own
 * draw call. The two RCMD handlers later replay the bracketing records against the proxy, whose
 * raw pointer travels in them. That is why proxies are given up through releaseOnRenderThread and
 * not deleted directly.
 */
#include "effects/EffectRenderer.h"

#include "effects/BatchProxies.h"
#include "effects/BatchRecords.h"
#include "effects/Effect.h"
#include "effects/Emitter.h"
#include "effects/EmitterRes.h"
#include "effects/ModelBatches.h"
#include "effects/QuadBatches.h"
#include "effects/RibbonBatches.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/RenderQueues.h"

namespace Eff3D {

using engine::Mat4;

namespace {

// init passes this to installCommandHandlersOnce before it creates m_Proxy. Since draw needs
// m_Proxy, no group record can be written before its handler is installed.
void installEffectRecordHandlers() {
    engine::installCommandHandler(EffectGroupBeginRecord::kId, &RCMD_EffectRendererBegin_impl);
    engine::installCommandHandler(EffectGroupEndRecord::kId, &RCMD_EffectRendererEnd_impl);
    InstallBatchRecordHandlers();
}

// Can yield null, so both users, applyMaterial and draw, test the result before writing.
engine::ZQCommandBuffer* commandBuffer() { return engine::Director::getInstance()->getCommandBuffer(); }

// Emitter types whose quads and lines flip their texture coordinates under the direction-camera scheme.
bool flipsUV(int type) {
    return type == 3 || type == 6 || type == 9 || type == 10 || type == 15 || type == 16;
}

}  // namespace

std::uint32_t RCMD_EffectRendererBegin_impl(const std::uint8_t* record) {
    auto* twin = engine::readCommandField<EffectRendererProxy*>(record, EffectGroupBeginRecord::kProxy);
    // The size is returned even when the twin is null, so the record still counts as fully
    // consumed.
    if (!twin) return EffectGroupBeginRecord::kSize;
    engine::beginRenderGroup(false, twin->group, twin,
                             engine::readCommandField<float>(record, EffectGroupBeginRecord::kGlobalZ),
                             engine::readCommandField<std::uint32_t>(record, EffectGroupBeginRecord::kOrderKey),
                             engine::readCommandField<std::uint32_t>(record, EffectGroupBeginRecord::kFlags), nullptr);
    // Batches of one effect keep their creation order among the transparent 3D commands.
    engine::RenderQueues::setStableSortTransparent(true);
    return EffectGroupBeginRecord::kSize;
}

std::uint32_t RCMD_EffectRendererEnd_impl(const std::uint8_t*) {
    engine::RenderQueues::getInstance()->popGroup();
    return EffectGroupEndRecord::kSize;
}

EffectBatch::~EffectBatch() {
    if (proxy) proxy->releaseOnRenderThread();
}

void EffectBatch::applyMaterial(EffectMaterial* material) {
    if (proxy && material)
        if (engine::ZQCommandBuffer* buffer = commandBuffer()) WriteBatchMaterial(*buffer, proxy, *material);
}

// Meaningful only while EffectRenderer::draw is running its batches: color is overwritten there
// just before each batch's draw, while order stays as init numbered it.
BatchDrawValues EffectBatch::drawValues(const Mat4& model, const Mat4& view, const Mat4& viewProjection,
                                        std::uint16_t batchFlags, std::uint32_t drawFlags) const {
    return {model, view, viewProjection, order, batchFlags, drawFlags, color};
}

// Bits are only added, never cleared: effect flags 0x04 on a refracting, blooming quad batch give
// 0x04 | 0x10 | 1 = 0x15. A batch without a resource passes the effect's flags through.
std::uint16_t BatchFlags(const EffectBatch& batch, std::uint16_t effectFlags) {
    std::uint16_t flags = effectFlags;
    if (batch.res && batch.res->m_Type != CEmitterRes::kModel) {
        if (batch.res->m_Refraction) flags |= 0x10;
        if (batch.res->m_Bloom) flags |= 1;
    }
    return flags;
}

// The caller owns the result; init stores it in m_Batches and dropBatches deletes it. No proxy
// exists yet at this point, since init creates those last.
EffectBatch* EffectBatch::createForKind(int kind, CEffect* effect) {
    EffectBatch* batch = nullptr;
    switch (kind) {
        case CEmitter::kQuad: batch = new QuadEmitterBatch(); break;
        case CEmitter::kLine: batch = new LineEmitterBatch(); break;
        case CEmitter::kRibbon: batch = new RibbonEmitterBatch(); break;
        case CEmitter::kRibbonJoin: batch = new RibbonEmitterJoinBatch(); break;
        case CEmitter::kModel: batch = new ModelEmitterBatch(); break;
        default: return nullptr;
    }
    batch->kind = kind;
    batch->effect = effect;
    return batch;
}

bool EffectBatch::addEmitter(CEmitter* emitter) {
    // The first emitter fixes the batch's resource, and later ones must share it. A refusal leaves
    // the batch unchanged.
    if (res && res != emitter->Res()) return false;
    emitters.push_back(emitter);
    res = emitter->Res();
    return true;
}

void EffectRenderer::dropBatches() {
    for (EffectBatch* batch : m_Batches) delete batch;
    m_Batches.clear();
}

// May be called again on a live renderer: the proxy and material are kept, and the new batches
// start with materialDirty set, so the next draw writes the kept material to them.
void EffectRenderer::init(CEffect* effect) {
    dropBatches();
    m_Effect = effect;
    engine::installCommandHandlersOnce(&installEffectRecordHandlers);
    if (!m_Proxy) m_Proxy = new EffectRendererProxy();
    const CEmitterRes* previous = nullptr;
    int counter = 1;
    for (CEmitter* emitter : effect->m_Emitters) {
        // The emptiness test matters when the first emitter's Res() is null: it would equal the
        // initial previous, and back() on an empty vector is undefined.
        if (emitter->Res() == previous && !m_Batches.empty()) {
            if (!m_Batches.back()->addEmitter(emitter)) engine::logError("ERROR:emtRenderer addEmitter failed!");
        } else {
            EffectBatch* batch = EffectBatch::createForKind(emitter->Kind(), effect);
            // Skipping here leaves previous and counter alone, so an emitter without a batch does
            // not break a run. With resources A, N, A, where N's kind has no batch, both A
            // emitters land in one batch of order 1.
            if (!batch) continue;
            batch->order = float(counter++);
            batch->releaseVertexData();
            batch->res = nullptr;
            batch->emitters.clear();
            if (!batch->addEmitter(emitter)) engine::logError("ERROR:emtRenderer addEmitter failed!");
            m_Batches.push_back(batch);
        }
        previous = emitter->Res();
    }
    // The flips are set before the proxies are created, so createProxy runs on batches with their
    // final uvFlip and complete emitter lists.
    applyUVScheme();
    for (EffectBatch* batch : m_Batches) batch->createProxy();
}

// Every pointer is nulled after its release, so the destructor can call this again after an
// explicit clear. The colour and UV scheme settings survive for a later init.
void EffectRenderer::clear() {
    dropBatches();
    if (m_Material) m_Material->release();
    m_Material = nullptr;
    if (m_Proxy) m_Proxy->releaseOnRenderThread();
    m_Proxy = nullptr;
    m_Effect = nullptr;
}

void EffectRenderer::draw(float globalZ, const Mat4& model, const Mat4& view, const Mat4& viewProjection,
                          std::uint32_t orderKey, std::uint16_t effectFlags, std::uint32_t drawFlags) {
    engine::ZQCommandBuffer* buffer = commandBuffer();
    if (!buffer || !m_Proxy) return;
    bool dirty = m_MaterialDirty != 0;
    // Cleared only after the early return above, so a frame without a command buffer does not lose
    // a pending material change.
    m_MaterialDirty = 0;
    if (std::uint8_t* r = buffer->alloc(EffectGroupBeginRecord::kSize)) {
        engine::writeCommandHeader(r, EffectGroupBeginRecord::kId, 0);
        engine::writeCommandField(r, EffectGroupBeginRecord::kProxy, m_Proxy);
        engine::writeCommandField(r, EffectGroupBeginRecord::kModel, model);
        engine::writeCommandField(r, EffectGroupBeginRecord::kGlobalZ, globalZ);
        engine::writeCommandField(r, EffectGroupBeginRecord::kOrderKey, orderKey);
        engine::writeCommandField(r, EffectGroupBeginRecord::kFlags, drawFlags);
    }
    for (EffectBatch* batch : m_Batches) {
        const std::uint16_t flags = BatchFlags(*batch, effectFlags);
        // dirty carries over from batch to batch: once one batch needs the material, those after
        // it in the list get it written too.
        dirty = dirty || batch->materialDirty;
        if (dirty) {
            batch->applyMaterial(m_Material);
            batch->materialDirty = 0;
        }
        batch->color = m_Color;
        batch->draw(model, view, viewProjection, flags, drawFlags);
    }
    if (std::uint8_t* r = buffer->alloc(EffectGroupEndRecord::kSize)) {
        engine::writeCommandHeader(r, EffectGroupEndRecord::kId, 0);
        engine::writeCommandField(r, EffectGroupEndRecord::kProxy, m_Proxy);
    }
}

void EffectRenderer::setHSL(bool enabled, int hue, int saturation, int bright) {
    // Switching HSL off with no material present changes nothing, so no material is created for
    // it.
    if (!m_Material && !enabled) return;
    EffectMaterial* m = ensureMaterial();
    if (m->hslEnabled != enabled || m->hue != hue || m->saturation != saturation || m->bright != bright) {
        m->hslEnabled = enabled;
        m->hue = std::int16_t(hue);
        m->saturation = std::int16_t(saturation);
        m->bright = std::int16_t(bright);
        m_MaterialDirty = 1;
    }
}

// All three pointers must be valid: they are written in either case, with zeros when HSL is off.
bool EffectRenderer::getHSL(int* hue, int* saturation, int* bright) const {
    const bool on = m_Material && m_Material->hslEnabled;
    *hue = on ? m_Material->hue : 0;
    *saturation = on ? m_Material->saturation : 0;
    *bright = on ? m_Material->bright : 0;
    return on;
}

void EffectRenderer::setMaterial(EffectMaterial* material) {
    if (material == m_Material) return;
    // The new material is retained before the old one is released, so it cannot die if the old one
    // held the last reference to it.
    if (material) material->retain();
    if (m_Material) m_Material->release();
    m_Material = material;
    m_MaterialDirty = 1;
}

// The reference from new belongs to the renderer, and clear or setMaterial gives it up. Creating
// the material does not set the dirty flag, so a caller that edits its fields directly must call
// markMaterialDirty.
EffectMaterial* EffectRenderer::ensureMaterial() {
    if (!m_Material) m_Material = new EffectMaterial();
    return m_Material;
}

void EffectRenderer::setUVSchemeDirCam(std::uint8_t on) {
    if (on == m_UVSchemeDirCam) return;
    m_UVSchemeDirCam = on;
    applyUVScheme();
}

void EffectRenderer::setUVSchemeRibbon(std::uint8_t on) {
    if (on == m_UVSchemeRibbon) return;
    m_UVSchemeRibbon = on;
    applyUVScheme();
}

void EffectRenderer::applyUVScheme() {
    // Only the value 1 turns the flip on; any other value turns it off again for the flipping
    // types. Batches of other types keep their uvFlip.
    for (EffectBatch* batch : m_Batches)
        if (batch->res && flipsUV(batch->res->m_Type)) batch->uvFlip = m_UVSchemeDirCam == 1;
}

}  // namespace Eff3D
