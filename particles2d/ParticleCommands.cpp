/*
 * Carries particle work to the render thread as fixed-layout records: a writer stores values at
 * the offsets the record type names, and the matching handler reads them back and calls the twin.
 * The handlers return the record size even when the twin is null. Three handlers are installed
 * together, while the material handler is tied to its own command object.
 */
#include "particles2d/ParticleCommands.h"

#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "particles2d/ParticleRecords.h"
#include "particles2d/ParticleSystemQuadProxy.h"

namespace engine {

namespace {

void installParticleHandlers() {
    installCommandHandler(ParticleUpdateRecord::kId, &RCMD_ParticleSystemUpdate_impl);
    installCommandHandler(ParticleQuadDrawRecord::kId, &RCMD_ParticleSystemQuadDraw_impl);
    installCommandHandler(ParticleMaterialDrawRecord::kId, &RCMD_ParticleSystemQuadMaterialDraw_impl);
}

Mat4 readMatrix(const std::uint8_t* record, std::uint32_t offset) {
    Mat4 m;
    // Copying bytes puts no alignment demand on the record.
    std::memcpy(m.m, record + offset, sizeof m.m);
    return m;
}

// Draws, then drops the reference a retained record holds on the twin.
template <class R, void (ParticleSystemQuadProxy::*Draw)(const std::uint8_t*)>
std::uint32_t drawRecord(const std::uint8_t* record) {
    if (auto* twin = readCommandField<ParticleSystemQuadProxy*>(record, R::kTwin)) {
        (twin->*Draw)(record);
        // Comes after the draw because this may be the last reference, and the twin must not be
        // used once it is gone.
        if (record[R::kRelease]) twin->release();
    }
    return R::kSize;
}

}  // namespace

void ensureParticleCommandHandlers() { installCommandHandlersOnce(&installParticleHandlers); }

RuntimeCommand& particleMaterialCommand() {
    // Built on the first call and shared by later ones, so the command does not exist until
    // someone asks for it.
    static RuntimeCommand command(ParticleMaterialRecord::kId, &RCMD_ParticleSystemMaterial_impl);
    return command;
}

// Returns false when the buffer yields no record. The twin is stored as a bare pointer without
// taking a reference, and the update handler releases none, so the twin must outlive the record.
bool writeParticleUpdateRecord(ZQCommandBuffer& buffer, ParticleSystemProxy* twin, const Mat4& transform,
                               Vec2 position, float delta, const Color4F& colour) {
    using R = ParticleUpdateRecord;
    std::uint8_t* record = beginCommandRecord(buffer, R::kSize, R::kId, kCommandFlagPrepass);
    if (!record) return false;
    writeCommandField(record, R::kTwin, twin);
    writeCommandField(record, R::kTransform, transform.m);
    // The third value fills the three floats the handler reads back; only x and y go on to update.
    const float p[3] = {position.x, position.y, 0.0f};
    writeCommandField(record, R::kPosition, p);
    writeCommandField(record, R::kDelta, delta);
    const float c[4] = {colour.r, colour.g, colour.b, colour.a};
    writeCommandField(record, R::kColor, c);
    return true;
}

std::uint32_t RCMD_ParticleSystemUpdate_impl(const std::uint8_t* record) {
    using R = ParticleUpdateRecord;
    if (auto* twin = readCommandField<ParticleSystemProxy*>(record, R::kTwin)) {
        const Mat4 m = readMatrix(record, R::kTransform);
        const auto p = readCommandField<std::array<float, 3>>(record, R::kPosition);
        const auto c = readCommandField<std::array<float, 4>>(record, R::kColor);
        twin->update(readCommandField<float>(record, R::kDelta), m, {p[0], p[1]}, {c[0], c[1], c[2], c[3]});
    }
    return R::kSize;
}

std::uint32_t RCMD_ParticleSystemQuadDraw_impl(const std::uint8_t* record) {
    return drawRecord<ParticleQuadDrawRecord, &ParticleSystemQuadProxy::draw>(record);
}

std::uint32_t RCMD_ParticleSystemQuadMaterialDraw_impl(const std::uint8_t* record) {
    return drawRecord<ParticleMaterialDrawRecord, &ParticleSystemQuadProxy::drawWithMaterials>(record);
}

std::uint32_t RCMD_ParticleSystemMaterial_impl(const std::uint8_t* record) {
    using R = ParticleMaterialRecord;
    // The block is passed as a pointer into the record, so it is valid only as long as the
    // record's bytes are; a nonzero flag byte counts as true.
    if (auto* twin = readCommandField<ParticleSystemProxy*>(record, R::kTwin))
        twin->transferMaterialObjParamToRT(record[R::kChained] != 0, record + R::kBlock, record[R::kShaderChanged] != 0);
    return R::kSize;
}

}  // namespace engine
