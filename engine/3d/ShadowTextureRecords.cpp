/*
 * Carries a shadow map's changed values from the game thread to a mesh's render-side twin through
 * the command buffer. writeShadowTextureRecords() writes up to three records, chosen by the map's
 * per-frame flags, so it has to run after the map's beginFramePass() in the same frame. Each
 * handler copies its values into the twin and raises a matching changed flag.
 */
#include "engine/3d/ShadowTextureRecords.h"

#include "engine/2d/Camera.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/renderer/ShadowTextureProxy.h"

namespace engine {

namespace {

// The colour record's offset serves all three handlers, since each record keeps the twin at byte
// 4. Moving it in one record means moving it in all.
ShadowTextureProxy* proxyOf(const std::uint8_t* record) {
    return readCommandField<ShadowTextureProxy*>(record, ShadowColourRecord::kProxy);
}

std::uint32_t RCMD_ShadowColour_impl(const std::uint8_t* record) {
    using R = ShadowColourRecord;
    // A null twin is skipped, but the full record size is still returned.
    if (ShadowTextureProxy* twin = proxyOf(record)) {
        // Reads the floats at bytes 12, 16 and 20; the fade factor follows at 24.
        for (int i = 0; i < 3; ++i) twin->shadowColor[i] = readCommandField<float>(record, R::kColour + 4 * i);
        twin->shadowFactor = readCommandField<float>(record, R::kFactor);
        twin->colourChanged = true;
    }
    return R::kSize;
}

std::uint32_t RCMD_ShadowFocus_impl(const std::uint8_t* record) {
    if (ShadowTextureProxy* twin = proxyOf(record)) {
        twin->focusLength = readCommandField<float>(record, ShadowFocusRecord::kFocus);
        twin->focusChanged = true;
    }
    return ShadowFocusRecord::kSize;
}

std::uint32_t RCMD_ShadowMatrix_impl(const std::uint8_t* record) {
    if (ShadowTextureProxy* twin = proxyOf(record)) {
        twin->lightPVMMatrix = readCommandField<dmath::Mat4>(record, ShadowMatrixRecord::kMatrix);
        twin->matrixChanged = true;
    }
    return ShadowMatrixRecord::kSize;
}

void installShadowTextureCommandHandlers() {
    installCommandHandler(ShadowColourRecord::kId, &RCMD_ShadowColour_impl);
    installCommandHandler(ShadowFocusRecord::kId, &RCMD_ShadowFocus_impl);
    installCommandHandler(ShadowMatrixRecord::kId, &RCMD_ShadowMatrix_impl);
}

std::uint8_t* beginShadowRecord(std::uint16_t id, std::uint32_t size, ShadowTextureProxy* twin) {
    std::uint8_t* record = beginCommandRecord(*Director::getInstance()->getCommandBuffer(), size, id, 0);
    // On a null record nothing is written and the callers skip their fields too.
    if (record) writeCommandField(record, ShadowColourRecord::kProxy, twin);
    return record;
}

}  // namespace

void writeShadowTextureRecords(const ShadowTexture& map, ShadowTextureProxy* twin, const Mat4& model,
                               bool transformChanged) {
    if (!twin) return;
    // Comes before the first record is written, so that its handler is already known.
    installCommandHandlersOnce(&installShadowTextureCommandHandlers);
    if (map.paramsChangedThisFrame()) {
        const ShadowMapSettings s = map.getSettings();
        if (std::uint8_t* record = beginShadowRecord(ShadowColourRecord::kId, ShadowColourRecord::kSize, twin)) {
            writeCommandField(record, ShadowColourRecord::kColour, s.shadowColor);
            writeCommandField(record, ShadowColourRecord::kFactor, s.fadeFactor);
        }
    }
    if (map.fullFitThisFrame())
        if (std::uint8_t* record = beginShadowRecord(ShadowFocusRecord::kId, ShadowFocusRecord::kSize, twin))
            writeCommandField(record, ShadowFocusRecord::kFocus, map.getFocusLength());
    Camera* light = map.getLightCamera();
    // The product depends on the light camera and on the mesh, so a change in either sends it
    // again. The model matrix stands on the right and is applied first, taking mesh positions to
    // the light's clip space.
    if (light && (map.refittedThisFrame() || transformChanged))
        if (std::uint8_t* record = beginShadowRecord(ShadowMatrixRecord::kId, ShadowMatrixRecord::kSize, twin))
            writeCommandField(record, ShadowMatrixRecord::kMatrix, light->getViewProjectionMatrix(true) * model);
}

}  // namespace engine
