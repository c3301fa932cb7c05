// Handing polygon data to the render thread: records 139 and 140, and the data-block road.
#include <cstring>

#include "engine/2d/PolygonInfo.h"
#include "engine/2d/PolygonRecords.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Renderer.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {

// Held in 64 bits so that a count times an element size is multiplied without 32-bit overflow,
// before the sum meets the size limits of the senders.
constexpr std::uint64_t kVertBytes = sizeof(V3F_C4B_T2F);
constexpr std::uint64_t kIndexBytes = sizeof(std::uint16_t);

// Reads x, y, width, height in the order writeRect stores them; the two have to change together.
Rect readRect(const std::uint8_t* record, std::uint32_t offset) {
    float r[4];
    std::memcpy(r, record + offset, sizeof r);
    return Rect(r[0], r[1], r[2], r[3]);
}

void writeRect(std::uint8_t* record, std::uint32_t offset, const Rect& rect) {
    const float r[4] = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
    std::memcpy(record + offset, r, sizeof r);
}

// Handler of record 139: rebuilds the arrays and passes them to the target. The length is worked
// out from the counts and returned even when the target is null, so such a record is still stepped
// over in full.
std::uint32_t receivePolygonRecord(const std::uint8_t* record) {
    auto* target = readCommandField<PolygonInfo*>(record, PolygonSetRecord::kTarget);
    const int vCount = readCommandField<std::int32_t>(record, PolygonSetRecord::kVertCount);
    const int iCount = readCommandField<std::int32_t>(record, PolygonSetRecord::kIndexCount);
    const std::uint32_t vSize = roundUp4(std::uint64_t(vCount) * kVertBytes);
    // Has to round exactly as the sender does. Three indices take 6 bytes and are padded to 8, and
    // the index array itself starts only after the rounded vertex array.
    const std::uint32_t iSize = roundUp4(std::uint64_t(iCount) * kIndexBytes);
    if (target) {
        // Copies through aligned buffers: the payload sits at any 4-byte offset.
        std::vector<V3F_C4B_T2F> verts(vCount);
        std::vector<std::uint16_t> indices(iCount);
        copyBytes(verts.data(), record + PolygonSetRecord::kSize, std::size_t(vCount) * kVertBytes);
        copyBytes(indices.data(), record + PolygonSetRecord::kSize + vSize, std::size_t(iCount) * kIndexBytes);
        target->receive(verts.data(), vCount, indices.data(), iCount, readRect(record, PolygonSetRecord::kRect),
                        record[PolygonSetRecord::kFlippedX], record[PolygonSetRecord::kFlippedY],
                        record[PolygonSetRecord::kWinding]);
    }
    return PolygonSetRecord::kSize + vSize + iSize;
}

// Handler of record 140: multiplies one set of triangles by k matrices and hands the target a
// single merged polygon. The payload order is vertices, indices, matrices, the first two padded to
// 4 bytes. With k = 0 the target still receives a call, with both counts zero.
std::uint32_t receivePostTriangles(const std::uint8_t* record) {
    auto* target = readCommandField<PolygonInfo*>(record, PolygonPostRecord::kTarget);
    const int vCount = readCommandField<std::int32_t>(record, PolygonPostRecord::kVertCount);
    const int iCount = readCommandField<std::int32_t>(record, PolygonPostRecord::kIndexCount);
    const auto flags = readCommandField<std::uint32_t>(record, PolygonPostRecord::kFlags);
    const int k = readCommandField<std::int32_t>(record, PolygonPostRecord::kMatrixCount);
    const std::uint32_t vSize = roundUp4(std::uint64_t(vCount) * kVertBytes);
    const std::uint32_t iSize = roundUp4(std::uint64_t(iCount) * kIndexBytes);
    const std::uint8_t* vertsAt = record + PolygonPostRecord::kSize;
    const std::uint8_t* indicesAt = vertsAt + vSize;
    const std::uint8_t* matricesAt = indicesAt + iSize;
    if (target) {
        std::vector<V3F_C4B_T2F> source(vCount);
        std::vector<std::uint16_t> sourceIndices(iCount);
        copyBytes(source.data(), vertsAt, std::size_t(vCount) * kVertBytes);
        copyBytes(sourceIndices.data(), indicesAt, std::size_t(iCount) * kIndexBytes);
        // Room for all copies at once; copy c owns vertices c * vCount up to (c + 1) * vCount - 1,
        // and the indices are laid out the same way.
        std::vector<V3F_C4B_T2F> verts(std::size_t(k) * vCount);
        std::vector<std::uint16_t> indices(std::size_t(k) * iCount);
        for (int copy = 0; copy < k; ++copy) {
            Mat4 matrix;
            std::memcpy(matrix.m, matricesAt + std::size_t(copy) * 64, 64);
            for (int v = 0; v < vCount; ++v) {
                // Starts from the source vertex so that everything but the position is carried
                // over unchanged; the matrix moves only x, y and z.
                V3F_C4B_T2F out = source[v];
                const Vec3 p = matrix.transformPoint(Vec3(out.x, out.y, out.z));
                out.x = p.x, out.y = p.y, out.z = p.z;
                verts[std::size_t(copy) * vCount + v] = out;
            }
            // Shifts each index to the vertices of its own copy: with 4 vertices, index 3 of copy
            // 2 becomes 4 * 2 + 3 = 11. The narrowing cast relies on postTriangles having limited
            // k * vertCount beforehand.
            for (int j = 0; j < iCount; ++j)
                indices[std::size_t(copy) * iCount + j] = static_cast<std::uint16_t>(vCount * copy + sourceIndices[j]);
        }
        target->receive(verts.data(), k * vCount, indices.data(), k * iCount,
                        readRect(record, PolygonPostRecord::kRect), flags & 0xFF, (flags >> 8) & 0xFF,
                        (flags >> 16) & 0xFF);
    }
    return PolygonPostRecord::kSize + vSize + iSize + std::uint32_t(k) * 64;
}

// Ties each handler to its record id. The senders write the id that acquire answers into the
// record, so both go through these objects and not through the constants.
RuntimeCommand g_setPolygon(polygon_command::kSetPolygon, &receivePolygonRecord);
RuntimeCommand g_postTriangles(polygon_command::kPostTriangles, &receivePostTriangles);

// The record and both arrays in one allocation; the flag stays 1 until the record is complete.
std::uint8_t* beginPolygonRecord(ZQCommandBuffer& buffer, RuntimeCommand& command, std::uint64_t size,
                                 const PolygonInfo& polygon, PolygonInfo* target, std::uint32_t headerSize) {
    // Checked before an id is acquired or space is taken, so a refusal leaves the buffer
    // untouched. It also lets the size be narrowed to 32 bits below.
    if (size > UINT32_MAX / 2) {
        logError("ERROR: sendDataToRTProxy: %llu bytes of polygon data refused!", static_cast<unsigned long long>(size));
        return nullptr;
    }
    const std::optional<std::uint16_t> id = command.acquire(buffer);
    if (!id) return nullptr;
    std::uint8_t* record = beginCommandRecord(buffer, static_cast<std::uint32_t>(size), *id, 1);
    if (!record) return nullptr;
    // Skips the 4 header bytes just written and clears the rest, so padding after the arrays and
    // reserved bytes are zero, as are fields the caller does not fill.
    std::memset(record + 4, 0, static_cast<std::size_t>(size) - 4);
    // The offsets of record 139 serve record 140 too: target, rectangle and both counts sit at 4,
    // 12, 28 and 32 in either layout. Moving one of them in a single layout would break the other
    // record.
    writeCommandField(record, PolygonSetRecord::kTarget, target);
    writeRect(record, PolygonSetRecord::kRect, polygon.rect);
    writeCommandField(record, PolygonSetRecord::kVertCount, std::int32_t(polygon.vertCount));
    writeCommandField(record, PolygonSetRecord::kIndexCount, std::int32_t(polygon.indexCount));
    const std::uint32_t vSize = roundUp4(std::uint64_t(polygon.vertCount) * kVertBytes);
    copyBytes(record + headerSize, polygon.verts, std::size_t(polygon.vertCount) * kVertBytes);
    copyBytes(record + headerSize + vSize, polygon.indices, std::size_t(polygon.indexCount) * kIndexBytes);
    return record;
}

}  // namespace

// Sends this polygon to target by one of two roads: a self-contained record 139, or data blocks
// plus a render task that picks them up. Without a buffer or a target nothing is sent. The target
// travels as a bare pointer and has to stay alive until the render thread has used it.
void PolygonInfo::sendDataToRTProxy(PolygonInfo* target, bool viaCommand) const {
    ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    if (!buffer || !target) return;
    const std::uint64_t vBytes = std::uint64_t(vertCount) * kVertBytes;
    const std::uint64_t iBytes = std::uint64_t(indexCount) * kIndexBytes;
    if (viaCommand) {
        std::uint8_t* record = beginPolygonRecord(*buffer, g_setPolygon,
                                                  PolygonSetRecord::kSize + roundUp4(vBytes) + roundUp4(iBytes), *this,
                                                  target, PolygonSetRecord::kSize);
        if (!record) return;
        record[PolygonSetRecord::kFlippedX] = flippedX;
        record[PolygonSetRecord::kFlippedY] = flippedY;
        record[PolygonSetRecord::kWinding] = windingFlipped;
        // Clears the flag set by beginPolygonRecord and so declares the record complete; it has to
        // stay the last write.
        record[2] = 0;
        return;
    }
    // The block sizes are narrowed to 32 bits below, so each array is limited on its own here.
    if (vBytes > UINT32_MAX / 2 || iBytes > UINT32_MAX / 2) return;
    // Empty arrays travel without a block (and without a check word).
    std::optional<std::uint32_t> vertOffset = 0, indexOffset = 0;
    if (vBytes) vertOffset = writeDataRecord(*buffer, verts, static_cast<std::uint32_t>(vBytes));
    if (iBytes) indexOffset = writeDataRecord(*buffer, indices, static_cast<std::uint32_t>(iBytes));
    if (!vertOffset || !indexOffset) return;
    // Remembers the first four bytes of the vertices. The task compares them with what it finds at
    // the offset, to notice that the block no longer holds this polygon.
    std::uint32_t check = 0;
    if (vBytes) std::memcpy(&check, verts, sizeof check);
    // Locals, because naming the members inside the lambda would capture this, and the polygon may
    // be changed or gone when the task runs.
    const int vCount = vertCount, iCount = indexCount;
    const Rect r = rect;
    const bool fx = flippedX, fy = flippedY, w = windingFlipped;
    ThreadTaskManager::getInstance()->postRenderTask([=, vOff = *vertOffset, iOff = *indexOffset] {
        // The offsets are resolved against the buffer the renderer holds when the task runs, not
        // against the one captured at sending time.
        ZQCommandBuffer* rendered = Renderer::getInstance()->getCommandBuffer();
        const std::uint8_t* v = vBytes && rendered ? rendered->dataAt(vOff, static_cast<std::uint32_t>(vBytes)) : nullptr;
        const std::uint8_t* i = iBytes && rendered ? rendered->dataAt(iOff, static_cast<std::uint32_t>(iBytes)) : nullptr;
        std::uint32_t found = 0;
        if (v) std::memcpy(&found, v, sizeof found);
        // An empty array passes without a block. A missing block or a differing check word drops
        // the whole transfer, and the target keeps what it had.
        if ((vBytes && (!v || found != check)) || (iBytes && !i)) {
            logError("ERROR: sendDataToRTProxy: value verified failed!");
            return;
        }
        std::vector<V3F_C4B_T2F> vertsCopy(vCount);
        std::vector<std::uint16_t> indexCopy(iCount);
        copyBytes(vertsCopy.data(), v, vBytes);
        copyBytes(indexCopy.data(), i, iBytes);
        target->receive(vertsCopy.data(), vCount, indexCopy.data(), iCount, r, fx, fy, w);
    });
}

// Queues record 140 with one copy of the triangles and all matrices; the render thread does the
// multiplication. False means nothing was queued for the target.
bool PolygonInfo::postTriangles(PolygonInfo* target, const std::vector<Mat4>& matrices) const {
    ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    if (!buffer || !target) return false;
    const std::uint64_t k = matrices.size();
    // The merged polygon is indexed with 16 bits, so the total over all copies counts, not the
    // size of one copy. The product is formed in 64 bits.
    if (k * std::uint64_t(vertCount) > std::uint64_t(kMaxVertices)) {
        logError("ERROR: postTriangles: %llu copies of %d vertices pass 16-bit indices, refused!",
                 static_cast<unsigned long long>(k), vertCount);
        return false;
    }
    const std::uint64_t vSize = roundUp4(std::uint64_t(vertCount) * kVertBytes);
    const std::uint64_t iSize = roundUp4(std::uint64_t(indexCount) * kIndexBytes);
    std::uint8_t* record = beginPolygonRecord(*buffer, g_postTriangles, PolygonPostRecord::kSize + vSize + iSize + k * 64,
                                              *this, target, PolygonPostRecord::kSize);
    if (!record) return false;
    // One byte for each switch, as receivePostTriangles unpacks them: flippedX and windingFlipped
    // set to 1 with flippedY 0 give 0x10001.
    const std::uint32_t flags = std::uint32_t(flippedX) | std::uint32_t(flippedY) << 8 | std::uint32_t(windingFlipped) << 16;
    writeCommandField(record, PolygonPostRecord::kFlags, flags);
    writeCommandField(record, PolygonPostRecord::kMatrixCount, static_cast<std::int32_t>(k));
    for (std::uint64_t i = 0; i < k; ++i)
        std::memcpy(record + PolygonPostRecord::kSize + vSize + iSize + i * 64, matrices[i].m, 64);
    // Last write again: the matrices and their count have to be in place before the record counts
    // as complete.
    record[2] = 0;
    return true;
}

}  // namespace engine
