/*
 * Carries captured animation frames from the thread that records commands to the one that runs
 * them. Each writer reserves a record in the command buffer and fills its fields; the matching
 * handler reads them back at the same offsets and returns the record's size. Record 103 turns its
 * payload into a cache entry under a key, and record 110 looks one frame of such an entry up and
 * hands it to a mesh. Both writers fit the key the same way, so a long key still leads to its
 * entry.
 */
#include "sprite3d/FrameAnimRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/3d/MeshProxy.h"
#include "engine/3d/Sprite3DFrameData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "platform/ByteCopy.h"
#include "sprite3d/FrameAnimCacheKey.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"

namespace engine {

namespace {

// Installed before any render thread starts: record 103 runs in the pre-pass, ahead of the
// frame's render tasks.
[[maybe_unused]] const bool kHandlersAdded = (addCommandHandlerInstaller(&installFrameAnimCacheCommandHandlers), true);

// Clears the whole field first: a fitted key has at most 255 bytes, so at least one zero byte
// always follows it and no stale buffer content travels along.
void writeKey(std::uint8_t* record, std::uint32_t offset, const std::string& key) {
    const std::string fitted = fitFrameAnimCacheKey(key);
    std::memset(record + offset, 0, kFrameAnimKeyBytes);
    std::memcpy(record + offset, fitted.data(), fitted.size());
}

// Searches only the first 255 bytes, so the read stays inside the field even if no NUL turns up.
std::string readKey(const std::uint8_t* record, std::uint32_t offset) {
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, kFrameAnimKeyBytes - 1));
}

// The frames of a captured block; a row count past the block's end stops the reading and
// leaves the remaining palettes empty.
Sprite3DFrameAnimCacheProxy::Entry readCapturedFrames(const std::uint8_t* block, std::uint32_t size, int frameCount,
                                                      int meshCount) {
    Sprite3DFrameAnimCacheProxy::Entry entry;
    entry.frameCount = frameCount;
    entry.meshCount = meshCount;
    entry.frames.resize(static_cast<std::size_t>(frameCount));
    std::uint32_t at = 0;
    for (auto& meshes : entry.frames) {
        meshes.reserve(static_cast<std::size_t>(meshCount));
        for (int mesh = 0; mesh < meshCount; ++mesh) {
            std::vector<dmath::Vec4> rows;
            // The offset never passes size, because each advance below is checked against what is
            // left, so this unsigned subtraction cannot wrap.
            if (size - at >= 4) {
                std::uint32_t rowCount;
                std::memcpy(&rowCount, block + at, 4);
                at += 4;
                // Multiplied in 64 bits: in 32 bits a huge row count could wrap to a small byte
                // count and pass the check below.
                const std::uint64_t bytes = std::uint64_t(rowCount) * sizeof(dmath::Vec4);
                if (bytes <= size - at) {
                    rows.resize(rowCount);
                    copyBytes(rows.data(), block + at, bytes);
                    at += static_cast<std::uint32_t>(bytes);
                } else {
                    // With the offset at the end, size - at is 0 for each later mesh, so stray
                    // bytes are not taken for another row count.
                    at = size;
                }
            }
            // Pushed even when no rows were read, so each frame holds exactly meshCount palettes
            // and a mesh index keeps its meaning.
            meshes.push_back(new Sprite3DFrameData(std::move(rows)));
        }
    }
    return entry;
}

}  // namespace

// Writes the fields but not the payload: the caller has to fill the returned bytes before the
// record runs, in the order readCapturedFrames walks them, frame by frame and mesh by mesh.
std::uint8_t* writeStoreCapturedFramesRecord(ZQCommandBuffer& buffer, const std::string& key,
                                             Sprite3DFrameAnimCacheProxy* cache, int frameCount,
                                             std::uint16_t meshCount, std::uint32_t dataSize) {
    using R = StoreCapturedFramesRecord;
    // Keeps the padded record size within 32 bits, the 3 leaving room for rounding up. The largest
    // size let through is 4294967295 - 280 - 3 = 4294967012.
    if (dataSize > UINT32_MAX - R::kSize - 3) return nullptr;
    std::uint8_t* record = beginCommandRecord(buffer, R::sizeFor(dataSize), R::kId, R::kFlag);
    if (!record) return nullptr;
    writeKey(record, R::kKey, key);
    writeCommandField(record, R::kCache, cache);
    writeCommandField(record, R::kFrameCount, std::int32_t(frameCount));
    writeCommandField(record, R::kMeshCount, std::int32_t(meshCount));
    writeCommandField(record, R::kDataSize, std::int32_t(dataSize));
    return record + R::kSize;
}

// The mesh and the cache travel as bare pointers and are not retained here, so both must still
// exist when the record runs.
bool writeSetCapturedFrameRecord(ZQCommandBuffer& buffer, MeshProxy* mesh, Sprite3DFrameAnimCacheProxy* cache,
                                 const std::string& key, int frameIndex, int meshIndex) {
    using R = SetCapturedFrameRecord;
    std::uint8_t* record = beginCommandRecord(buffer, R::kSize, R::kId, R::kFlag);
    if (!record) return false;
    writeCommandField(record, R::kMesh, mesh);
    writeCommandField(record, R::kCache, cache);
    writeKey(record, R::kKey, key);
    writeCommandField(record, R::kFrameIndex, std::int32_t(frameIndex));
    writeCommandField(record, R::kMeshIndex, std::int32_t(meshIndex));
    return true;
}

std::uint32_t RCMD_StoreCapturedFrames_impl(const std::uint8_t* record) {
    using R = StoreCapturedFramesRecord;
    auto* cache = readCommandField<Sprite3DFrameAnimCacheProxy*>(record, R::kCache);
    // A negative count would turn into an enormous size in resize and reserve; as 0 it gives an
    // empty entry.
    const int frameCount = std::max(0, readCommandField<std::int32_t>(record, R::kFrameCount));
    const int meshCount = std::max(0, readCommandField<std::int32_t>(record, R::kMeshCount));
    // Undoes the writer's cast to int32_t, so a size above 2147483647 comes back unchanged.
    const auto dataSize = static_cast<std::uint32_t>(readCommandField<std::int32_t>(record, R::kDataSize));
    if (cache) cache->store(readKey(record, R::kKey), readCapturedFrames(record + R::kSize, dataSize, frameCount, meshCount));
    // Returned even when the cache is null, and computed like the writer's reservation, so the
    // payload is counted as part of this record.
    return R::sizeFor(dataSize);
}

std::uint32_t RCMD_SetCapturedFrame_impl(const std::uint8_t* record) {
    using R = SetCapturedFrameRecord;
    auto* mesh = readCommandField<MeshProxy*>(record, R::kMesh);
    auto* cache = readCommandField<Sprite3DFrameAnimCacheProxy*>(record, R::kCache);
    if (mesh && cache) {
        Sprite3DFrameData* frame = cache->frameAt(readKey(record, R::kKey), readCommandField<std::int32_t>(record, R::kFrameIndex),
                                                  readCommandField<std::int32_t>(record, R::kMeshIndex));
        // If the cache has no such frame, the mesh keeps the palette it had.
        if (frame) mesh->setSharedMatrixPalette(frame);
    }
    return R::kSize;
}

void installFrameAnimCacheCommandHandlers() {
    installCommandHandler(StoreCapturedFramesRecord::kId, &RCMD_StoreCapturedFrames_impl);
    installCommandHandler(SetCapturedFrameRecord::kId, &RCMD_SetCapturedFrame_impl);
}

}  // namespace engine
