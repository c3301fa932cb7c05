#pragma once
// The frame-animation cache's records on 64 bits. Id 103 stores one capture in the render
// twin: the captured frame block follows the record as payload (per frame, per mesh: a u32
// row count and that many Vec4 rows). Id 110 switches one mesh twin to one captured frame.
// Keys travel NUL-terminated in 256 bytes; the writers fit longer keys (FrameAnimCacheKey.h).
#include <cstdint>
#include <string>

#include "engine/base/CommandBufferRecord.h"

namespace engine {

class MeshProxy;
class Sprite3DFrameAnimCacheProxy;
class ZQCommandBuffer;

constexpr std::uint32_t kFrameAnimKeyBytes = 256;

struct StoreCapturedFramesRecord {
    static constexpr std::uint16_t kId = 103;
    static constexpr std::uint8_t kFlag = 1;
    static constexpr std::uint32_t kKey = 3;          // 256 bytes, NUL-terminated
    static constexpr std::uint32_t kCache = 260;      // Sprite3DFrameAnimCacheProxy*
    static constexpr std::uint32_t kFrameCount = 268; // int32_t
    static constexpr std::uint32_t kMeshCount = 272;  // int32_t, the 16-bit count zero-extended
    static constexpr std::uint32_t kDataSize = 276;   // int32_t, bytes of payload
    static constexpr std::uint32_t kSize = 280;       // the payload follows
    static constexpr std::uint32_t sizeFor(std::uint32_t dataSize) { return kSize + alignCommandSize(dataSize); }
};
static_assert(StoreCapturedFramesRecord::kKey + kFrameAnimKeyBytes <= StoreCapturedFramesRecord::kCache);
static_assert(StoreCapturedFramesRecord::kFrameCount == StoreCapturedFramesRecord::kCache + sizeof(void*));
static_assert(StoreCapturedFramesRecord::kSize == StoreCapturedFramesRecord::kDataSize + 4);

struct SetCapturedFrameRecord {
    static constexpr std::uint16_t kId = 110;
    static constexpr std::uint8_t kFlag = 0;
    static constexpr std::uint32_t kMesh = 4;          // MeshProxy*
    static constexpr std::uint32_t kCache = 12;        // Sprite3DFrameAnimCacheProxy*
    static constexpr std::uint32_t kKey = 20;          // 256 bytes, NUL-terminated
    static constexpr std::uint32_t kFrameIndex = 276;  // int32_t
    static constexpr std::uint32_t kMeshIndex = 280;   // int32_t
    static constexpr std::uint32_t kSize = 284;
};
static_assert(SetCapturedFrameRecord::kCache == SetCapturedFrameRecord::kMesh + sizeof(void*));
static_assert(SetCapturedFrameRecord::kKey == SetCapturedFrameRecord::kCache + sizeof(void*));
static_assert(SetCapturedFrameRecord::kFrameIndex == SetCapturedFrameRecord::kKey + kFrameAnimKeyBytes);
static_assert(SetCapturedFrameRecord::kSize == SetCapturedFrameRecord::kMeshIndex + 4);

// Game thread: writes a record 103 and answers its payload (dataSize bytes to fill), or null
// when the command buffer cannot hold it (nothing written).
std::uint8_t* writeStoreCapturedFramesRecord(ZQCommandBuffer& buffer, const std::string& key,
                                             Sprite3DFrameAnimCacheProxy* cache, int frameCount,
                                             std::uint16_t meshCount, std::uint32_t dataSize);
// Game thread: false when the command buffer cannot hold it.
bool writeSetCapturedFrameRecord(ZQCommandBuffer& buffer, MeshProxy* mesh, Sprite3DFrameAnimCacheProxy* cache,
                                 const std::string& key, int frameIndex, int meshIndex);

// Render thread: the handlers of ids 103 and 110.
std::uint32_t RCMD_StoreCapturedFrames_impl(const std::uint8_t* record);
std::uint32_t RCMD_SetCapturedFrame_impl(const std::uint8_t* record);
void installFrameAnimCacheCommandHandlers();

}  // namespace engine
