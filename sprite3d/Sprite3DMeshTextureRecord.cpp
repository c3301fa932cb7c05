/*
 * Carries a diffuse texture change for a mesh twin from the game thread to the render side. The
 * writer fills a record and posts a task that retains the texture, and the handler later applies
 * the texture and gives that reference back.
 */
#include "sprite3d/Sprite3DMeshTextureRecord.h"

#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

void writeMeshTextureRecord(ZQCommandBuffer& buffer, MeshProxy* mesh, Texture2DProxy* texture, bool transparent) {
    static RuntimeCommand command(sprite3d_command::kSetMeshTexture, &RCMD_Sprite3DSetMeshTexture_impl);
    const std::optional<std::uint16_t> id = command.acquire(buffer);
    if (!id) return;
    using R = MeshTextureRecord;
    // Flag 0: a leading prepass record would run before the frame's tasks.
    std::uint8_t* record = beginCommandRecord(buffer, R::kSize, *id, 0);
    // Leaving here, before the retain is posted, keeps the count balanced: without a record no
    // handler would run to release the texture.
    if (!record) return;
    writeCommandField(record, R::kProxy, mesh);
    writeCommandField(record, R::kTexture, texture);
    record[R::kTransparent] = transparent ? 1 : 0;
    // The frame's tasks run before its records.
    if (texture) ThreadTaskManager::getInstance()->postRenderTask([texture] { texture->retain(); });
}

std::uint32_t RCMD_Sprite3DSetMeshTexture_impl(const std::uint8_t* record) {
    using R = MeshTextureRecord;
    auto* mesh = readCommandField<MeshProxy*>(record, R::kProxy);
    // A null texture changes neither texture nor flags, and needs no release since the writer
    // posted no retain.
    if (auto* texture = readCommandField<Texture2DProxy*>(record, R::kTexture)) {
        mesh->setTextureProxy(texture, Mesh::kUsageDiffuse, true);
        // Only transparency changes; the draw-line flag is passed back as it stands.
        mesh->setRenderFlags(record[R::kTransparent] != 0, mesh->getDrawLine());
        texture->release();
    }
    return R::kSize;
}

}  // namespace engine
