/*
 * Replays the batch node's three records on the render thread. Each handler reads its fields at
 * the fixed offsets of the record's layout, hands them to the twin, and answers the record's byte
 * size even when the twin is null. A draw uses the buffers and palette the twin holds at that
 * moment, so the records that replace them must run before it.
 */
#include "sprite3d/Sprite3DBatchRecords.h"

#include <cstring>
#include <vector>

#include "engine/base/CommandHandlersCore.h"
#include "engine/renderer/VertexBuffer.h"
#include "sprite3d/Sprite3DBatchNodeProxy.h"

namespace engine {

namespace {
// The comma expression registers the installer as a side effect of static initialisation and then
// yields true, so nothing has to call into this file by name.
[[maybe_unused]] const bool kHandlersAdded = (addCommandHandlerInstaller(&installSprite3DBatchCommandHandlers), true);
}  // namespace

std::uint32_t RCMD_Sprite3DBatchVertexBuffer_impl(const std::uint8_t* record) {
    using R = BatchVertexBufferRecord;
    const auto elementSize = readCommandField<std::uint32_t>(record, R::kElementSize);
    const auto count = readCommandField<std::uint32_t>(record, R::kCount);
    auto* twin = readCommandField<Sprite3DBatchNodeProxy*>(record, R::kProxy);
    auto* buffer = readCommandField<VertexBuffer*>(record, R::kBuffer);
    // The record carries one reference to the buffer. It passes to the twin through replaceBuffer,
    // or is released here when there is no twin; otherwise it would leak.
    if (buffer) {
        buffer->initGL();
        buffer->updateVertices(record + R::kData, static_cast<int>(count),
                               static_cast<int>(readCommandField<std::uint32_t>(record, R::kFirst)));
        if (twin)
            twin->replaceBuffer(readCommandField<std::uint32_t>(record, R::kKind), buffer);
        else
            buffer->release();
    }
    // Rounded up to 4 bytes: 3 bone offsets of 4 bytes give (40 + 12 + 3) & ~3 = 52.
    return static_cast<std::uint32_t>(R::sizeFor(count, elementSize));
}

std::uint32_t RCMD_Sprite3DBatchDraw_impl(const std::uint8_t* record) {
    using R = BatchDrawRecord;
    const bool withList = record[R::kHasMeshList] != 0;
    const auto meshCount = readCommandField<std::uint32_t>(record, R::kMeshCount);
    if (auto* twin = readCommandField<Sprite3DBatchNodeProxy*>(record, R::kProxy)) {
        twin->globalZ = readCommandField<float>(record, R::kGlobalZ);
        twin->useInstancing = record[R::kInstancing] != 0;
        twin->proxyLit = record[R::kLit] != 0;
        twin->animatedProxy = record[R::kAnimated] != 0;
        twin->drawOrderKey = readCommandField<std::uint32_t>(record, R::kDrawOrderKey);
        // Without the list the twin keeps the meshes of an earlier record. A new list has to be
        // set before draw below, which works on the twin's meshes.
        if (withList) {
            std::vector<MeshProxy*> meshes(meshCount);
            for (std::uint32_t i = 0; i < meshCount; ++i)
                meshes[i] = readCommandField<MeshProxy*>(record, R::kSize + i * std::uint32_t(sizeof(void*)));
            twin->setMeshProxies(std::move(meshes));
        }
        dmath::Mat4 modelView;
        // Copied byte by byte, so the record need not meet the alignment of the matrix type.
        std::memcpy(modelView.m.data(), record + R::kModelView, 64);
        float colour[4];
        std::memcpy(colour, record + R::kColor, sizeof colour);
        twin->draw(modelView, readCommandField<std::uint32_t>(record, R::kFlags),
                   static_cast<int>(readCommandField<std::uint32_t>(record, R::kInstanceCount)),
                   {colour[0], colour[1], colour[2], colour[3]}, record[R::kLightSetChanged] != 0,
                   record[R::kLightDataChanged] != 0, readCommandField<std::uint32_t>(record, R::kLightCounts));
    }
    // The mesh count adds to the size only when the list is present: 2 meshes give 124 + 16 = 140,
    // or 124 without the list.
    return static_cast<std::uint32_t>(R::sizeFor(withList, meshCount));
}

std::uint32_t RCMD_Sprite3DBatchMatrixPalette_impl(const std::uint8_t* record) {
    using R = BatchMatrixPaletteRecord;
    const auto count = readCommandField<std::uint32_t>(record, R::kCount);
    // The twin refuses more than 1,020 rows, which is 340 matrices at three rows each, and then
    // draws on with its earlier rows. The size below still covers the whole payload.
    if (auto* twin = readCommandField<Sprite3DBatchNodeProxy*>(record, R::kProxy))
        twin->setPaletteRows(record + R::kData, count);
    return static_cast<std::uint32_t>(R::sizeFor(count));
}

void installSprite3DBatchCommandHandlers() {
    installCommandHandler(BatchVertexBufferRecord::kId, &RCMD_Sprite3DBatchVertexBuffer_impl);
    installCommandHandler(BatchDrawRecord::kId, &RCMD_Sprite3DBatchDraw_impl);
    installCommandHandler(BatchMatrixPaletteRecord::kId, &RCMD_Sprite3DBatchMatrixPalette_impl);
}

}  // namespace engine
