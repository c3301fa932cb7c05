#pragma once
// Triangles drawn in batches: the renderer copies the vertices of consecutive commands with
// one material id into its shared arrays and draws each run with one glDrawElements. In
// world-space mode the command keeps its own copy of the vertices already multiplied by the
// model-view, recomputed only when the vertices or the model-view change.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/RenderState.h"

namespace engine {

class GLProgramState;
class Texture2DProxy;

struct V3F_C4B_T2F {
    float x = 0, y = 0, z = 0;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(V3F_C4B_T2F) == 24);

struct Triangles {
    V3F_C4B_T2F* verts = nullptr;
    const std::uint16_t* indices = nullptr;
    int vertCount = 0;
    int indexCount = 0;
    std::uint8_t reserved[3] = {};
    // Set by the writer when the vertex data changed since the command last saw it.
    bool verticesChanged = true;
};

// What the 2D materials hand over: their blend function and their material key.
struct TrianglesMaterial2D {
    BlendFunc blend;
    std::uint32_t materialKey = 0;
};

// The small render-state record of a blend-equation bracket.
struct MaterialRenderState {
    static constexpr std::uint32_t kBlendGiven = 0x1;
    static constexpr std::uint32_t kDepthTestGiven = 0x8;
    static constexpr std::uint32_t kDepthWriteGiven = 0x10;
    static constexpr std::uint32_t kBlendEquationGiven = 0x1000;
    std::uint32_t flags = 0;
    GLenum blendSrc = GL_SRC_ALPHA;
    GLenum blendDst = GL_ONE_MINUS_SRC_ALPHA;
    std::uint8_t blendEquationType = 0;
    bool blend = true;
    bool depthTest = true;
    bool depthWrite = false;
};

// xyz of each vertex times the matrix (w = 1).
void transformPositions(V3F_C4B_T2F* vertices, const V3F_C4B_T2F* source, int count, const dmath::Mat4& m);

inline constexpr int kCacheLineBytes = 64;

// Cache-line aligned, so that the fields a frame reads span the fewest lines wherever the
// command lives (most live inside render-thread twins).
class alignas(kCacheLineBytes) TrianglesCommand : public RenderCommand {
public:
    TrianglesCommand() : RenderCommand(Type::Triangles) {}
    ~TrianglesCommand() override;

    void init(float globalZ, Texture2DProxy* texture, GLProgramState* state, GLenum blendSrc, GLenum blendDst,
              const Triangles& triangles, const dmath::Mat4& modelView, std::uint32_t flags);
    void initWithCopy(float globalZ, Texture2DProxy* texture, GLProgramState* state, GLenum blendSrc,
                      GLenum blendDst, const Triangles& triangles, const dmath::Mat4& modelView,
                      std::uint32_t flags);
    void initWithMaterial(float globalZ, const TrianglesMaterial2D& material, Texture2DProxy* texture,
                          GLProgramState* state, const Triangles& triangles, const dmath::Mat4& modelView,
                          std::uint32_t flags);
    void updateTriangles(const Triangles& triangles, const dmath::Mat4& modelView);
    void cloneTriangles();
    void setCopyTriangles(bool on);
    void setSkipCopy(bool on);
    void setModelViewChanged() { modelViewChanged_ = true; }
    void setVerticesColor(std::uint32_t rgba);
    void setQuadVerticesColor(const std::uint32_t* c0, const std::uint32_t* c1, const std::uint32_t* c2,
                              const std::uint32_t* c3);
    // The begin and end bracket commands, made on first use.
    CustomCommand* getBlendEquationCommands();

    virtual void useMaterial() const;
    std::uint32_t getMaterialID() const override { return materialId_; }

    // What the renderer copies: the private copy when there is one, else the triangles.
    const Triangles& getDrawTriangles() const { return copy_ ? copy_->triangles : triangles_; }
    const Triangles& getTriangles() const { return triangles_; }
    int getVertexCount() const { return getDrawTriangles().vertCount; }
    int getIndexCount() const { return getDrawTriangles().indexCount; }
    // The vertices are already in world space (no transform at fill time).
    bool isWorldSpace() const { return worldSpace_; }
    const dmath::Mat4& getModelView() const { return modelView_; }
    Texture2DProxy* getTexture() const { return texture_; }
    GLuint getTextureName() const { return textureName_; }
    GLProgramState* getGLProgramState() const { return programState_; }
    BlendFunc getBlendType() const { return blend_; }
    // Loads the lines of what an unchanged frame reads (init, queueing, batching), for callers
    // that walk many commands. Always inlined: GCC drops a call that only prefetches.
    [[gnu::always_inline]] void prefetchFrameFields() const {
        const char* at = reinterpret_cast<const char*>(this);
        const char* end = reinterpret_cast<const char*>(&modelView_);
        for (; at < end; at += kCacheLineBytes) __builtin_prefetch(at);
    }
    // Loads the first lines of the vertices the batcher copies; needs the frame fields loaded.
    [[gnu::always_inline]] void prefetchVertices() const {
        const char* vertices = reinterpret_cast<const char*>(getDrawTriangles().verts);
        if (!vertices) return;
        __builtin_prefetch(vertices);
        __builtin_prefetch(vertices + kCacheLineBytes);
    }

private:
    struct PrivateCopy {
        Triangles triangles;
        std::vector<V3F_C4B_T2F> vertices;
        std::vector<std::uint16_t> indices;
    };

    void freeOwnedVertices();
    V3F_C4B_T2F* colourTarget(int& count);

    // What a frame reads of an unchanged command comes first, ahead of the model-view.
    Triangles triangles_;
    std::unique_ptr<PrivateCopy> copy_;
    Texture2DProxy* texture_ = nullptr;
    GLProgramState* programState_ = nullptr;
    std::uint32_t materialId_ = 0;
    GLuint textureName_ = 0;
    BlendFunc blend_{GL_ONE, GL_ZERO};
    std::uint32_t materialKey2D_ = 0;
    bool worldSpace_ = true;
    bool ownsVertices_ = false;
    bool skipCopy_ = false;
    bool modelViewChanged_ = true;
    dmath::Mat4 modelView_;
    std::unique_ptr<std::array<CustomCommand, 2>> blendEquationCommands_;
    std::size_t ownedBytes_ = 0;
};

}  // namespace engine
