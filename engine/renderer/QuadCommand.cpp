/*
 * Turns a run of four-corner quads into the vertex and index counts of a triangles command and
 * leaves the rest to the base class. A caller without its own indices gets one array shared by all
 * quad commands, grown on demand and refilled from the start each time. Since every quad uses the
 * same six-index pattern, one long array serves a command of any smaller size.
 */
#include "engine/renderer/QuadCommand.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {

std::vector<std::uint16_t>& sharedArray() {
    static std::vector<std::uint16_t> indices;
    return indices;
}

// Corners are stored top left, bottom left, top right, bottom right, so quad 1 (base 4) gets 4, 5,
// 6 and 7, 6, 5: two triangles sharing the edge 5-6.
void fillQuadIndices(std::vector<std::uint16_t>& indices, int count) {
    indices.resize(static_cast<std::size_t>(count));
    for (int i = 0; i + 5 < count; i += 6) {
        const auto base = static_cast<std::uint16_t>((i / 6) * 4);
        const std::uint16_t pattern[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                          static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 2),
                                          static_cast<std::uint16_t>(base + 1)};
        std::copy(pattern, pattern + 6, indices.begin() + i);
    }
}

}  // namespace

QuadCommand::QuadCommand() { setCopyTriangles(false); }

int QuadCommand::sharedIndexCapacity() { return static_cast<int>(sharedArray().size()); }

const std::uint16_t* QuadCommand::sharedIndices(int quadCount) {
    std::vector<std::uint16_t>& indices = sharedArray();
    const long long need = static_cast<long long>(quadCount) * 6;
    if (indices.empty() || need > static_cast<long long>(indices.size())) {
        // A quarter of headroom avoids refilling for each slightly larger request: 400 quads need
        // 2400 indices and get 3000. Rounding down to whole quads turns the smallest size, 2048,
        // into 2046 (341 quads) and the cap into 65532 (10922 quads).
        const long long grown = std::max<long long>(2048, static_cast<long long>(need * 1.25));
        const int size = static_cast<int>(std::min<long long>(grown, kMaxSharedIndices)) / 6 * 6;
        fillQuadIndices(indices, size);
    }
    return indices.data();
}

void QuadCommand::init(float globalZ, Texture2DProxy* texture, GLProgramState* state, BlendFunc blend,
                       V3F_C4B_T2F_Quad* quads, int quadCount, const std::uint16_t* indices,
                       const dmath::Mat4& modelView, std::uint32_t flags) {
    if (quadCount < 0) quadCount = 0;
    if (!indices) {
        // Quads past the shared array (and past 16-bit indices) cannot be drawn.
        constexpr int kMaxQuads = kMaxSharedIndices / 6;
        if (quadCount > kMaxQuads) {
            logError("QuadCommand: %d quads exceed the shared index array; drawing %d", quadCount, kMaxQuads);
            quadCount = kMaxQuads;
        }
        indices = sharedIndices(quadCount);
    }
    Triangles triangles;
    // A quad is exactly four vertices in a row, so the quad array can be read as quadCount * 4
    // vertices. Indices passed in by the caller must hold six entries per quad; the cap above
    // applies to the shared array alone.
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quads);
    triangles.indices = indices;
    triangles.vertCount = quadCount * 4;
    triangles.indexCount = quadCount * 6;
    TrianglesCommand::init(globalZ, texture, state, blend.src, blend.dst, triangles, modelView, flags);
}

}  // namespace engine
