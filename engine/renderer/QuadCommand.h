#pragma once
// Quads drawn as triangles commands. Its vertices are transformed when the renderer fills its
// arrays (no world-space copy). Without an index array of its own it uses one index array
// shared by all quad commands.
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

// Four corners: top left, bottom left, top right, bottom right.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl, bl, tr, br;
};
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96);

class QuadCommand : public TrianglesCommand {
public:
    // The shared index array never grows past this many indices.
    static constexpr int kMaxSharedIndices = 65536;

    QuadCommand();

    void init(float globalZ, Texture2DProxy* texture, GLProgramState* state, BlendFunc blend,
              V3F_C4B_T2F_Quad* quads, int quadCount, const std::uint16_t* indices, const dmath::Mat4& modelView,
              std::uint32_t flags);

    // The shared array, grown to serve at least that many quads (render thread).
    static const std::uint16_t* sharedIndices(int quadCount);
    static int sharedIndexCapacity();
};

}  // namespace engine
