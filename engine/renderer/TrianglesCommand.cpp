/*
 * Holds indexed triangles for batched drawing, derives the material id that lets the batcher join
 * neighbouring commands, and binds the GL state of that material. An init call first passes the
 * geometry to updateTriangles, which either borrows the caller's arrays or fills an owned
 * world-space copy, and then recomputes the id if its inputs differ from the stored ones.
 * ownsVertices_ and ownedBytes_ record whether there is a block to free, so the mode setters and
 * the destructor go through freeOwnedVertices. cloneTriangles can add a private snapshot, which
 * then takes precedence for drawing and recolouring.
 */
#include "engine/renderer/TrianglesCommand.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/HugePageHeap.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MaterialIdHash.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

// Indices are drawn three at a time; a remainder would read past the triangles.
int wholeTriangles(int indexCount) {
    // An index count of 10 gives 10 - 1 = 9, 9 stays 9, and a negative count becomes 0.
    const int cut = indexCount < 0 ? 0 : indexCount - indexCount % 3;
    if (cut != indexCount && isDebugCheckEnabled())
        logError("Resize indexCount from %d to %d, size must be multiple times of 3", indexCount, cut);
    return cut;
}

}  // namespace

// The matrix is column-major with its translation in m[12] to m[14]: an identity matrix with m[12]
// = 5 turns x = 2 into 7. Each position is read into locals before writing, so both arrays may be
// the same.
void transformPositions(V3F_C4B_T2F* vertices, const V3F_C4B_T2F* source, int count, const dmath::Mat4& matrix) {
    const float* m = matrix.m.data();
    for (int i = 0; i < count; ++i) {
        const float x = source[i].x, y = source[i].y, z = source[i].z;
        vertices[i].x = m[0] * x + m[4] * y + m[8] * z + m[12];
        vertices[i].y = m[1] * x + m[5] * y + m[9] * z + m[13];
        vertices[i].z = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
}

TrianglesCommand::~TrianglesCommand() { freeOwnedVertices(); }

// Borrowed vertices belong to the caller and are left alone. Nulling verts makes the next
// world-space update allocate again.
void TrianglesCommand::freeOwnedVertices() {
    if (ownsVertices_) hugePageFree(triangles_.verts, ownedBytes_);
    if (ownsVertices_) triangles_.verts = nullptr;
    ownsVertices_ = false;
    ownedBytes_ = 0;
}

void TrianglesCommand::init(float globalZ, Texture2DProxy* texture, GLProgramState* state, GLenum blendSrc,
                            GLenum blendDst, const Triangles& triangles, const dmath::Mat4& modelView,
                            std::uint32_t flags) {
    RenderCommand::init(globalZ, modelView, flags);
    updateTriangles(triangles, modelView);
    const GLuint name = texture ? texture->getName() : 0;
    texture_ = texture;
    // stencilFlag_ is hashed below but not compared here, so a change of it alone reaches the id
    // only through materialIdDirty_.
    if (name == textureName_ && blendSrc == blend_.src && blendDst == blend_.dst && state == programState_ &&
        !materialIdDirty_)
        return;
    textureName_ = name;
    blend_ = {blendSrc, blendDst};
    programState_ = state;
    // Zero keeps a later initWithMaterial with a non-zero key from reusing the id computed here.
    materialKey2D_ = 0;
    materialIdDirty_ = false;
    const std::uint32_t words[5] = {name, blendSrc, blendDst,
                                    state ? static_cast<std::uint32_t>(state->getProgramStateId()) : 0u,
                                    stencilFlag_};
    materialId_ = hashMaterialWords(words);
}

void TrianglesCommand::initWithCopy(float globalZ, Texture2DProxy* texture, GLProgramState* state, GLenum blendSrc,
                                    GLenum blendDst, const Triangles& triangles, const dmath::Mat4& modelView,
                                    std::uint32_t flags) {
    init(globalZ, texture, state, blendSrc, blendDst, triangles, modelView, flags);
    // Runs after init so that the snapshot takes the vertices as updateTriangles left them,
    // already transformed in world-space mode.
    cloneTriangles();
}

void TrianglesCommand::initWithMaterial(float globalZ, const TrianglesMaterial2D& material, Texture2DProxy* texture,
                                        GLProgramState* state, const Triangles& triangles,
                                        const dmath::Mat4& modelView, std::uint32_t flags) {
    RenderCommand::init(globalZ, modelView, flags);
    updateTriangles(triangles, modelView);
    const GLuint name = texture ? texture->getName() : 0;
    texture_ = texture;
    // Stored ahead of the test, which compares the key and not the blend function, so useMaterial
    // gets the current blend even when the id is kept.
    blend_ = material.blend;
    if (name == textureName_ && material.materialKey == materialKey2D_ && state == programState_ && !materialIdDirty_)
        return;
    textureName_ = name;
    materialKey2D_ = material.materialKey;
    programState_ = state;
    materialIdDirty_ = false;
    const std::uint32_t words[2] = {name, material.materialKey};
    materialId_ = hashMaterialWords(words);
}

void TrianglesCommand::updateTriangles(const Triangles& triangles, const dmath::Mat4& modelView) {
    // Borrowing takes only the pointers, so the caller's arrays must stay valid while this command
    // may read them. An owned block is freed first, because the assignment would lose its address.
    if (!worldSpace_ || skipCopy_) {
        freeOwnedVertices();
        triangles_ = triangles;
        triangles_.indexCount = wholeTriangles(triangles.indexCount);
        modelView_ = modelView;
        return;
    }
    // A pointer left from borrowing is the caller's; clearing it keeps the resize below from
    // handing it to hugePageFree.
    if (!ownsVertices_) {
        triangles_.verts = nullptr;
        ownsVertices_ = true;
    }
    const int count = triangles.vertCount < 0 ? 0 : triangles.vertCount;
    const bool resized = !triangles_.verts || triangles_.vertCount != count;
    triangles_.vertCount = count;
    triangles_.indices = triangles.indices;
    triangles_.indexCount = wholeTriangles(triangles.indexCount);
    triangles_.verticesChanged = triangles.verticesChanged;
    std::memcpy(triangles_.reserved, triangles.reserved, sizeof triangles_.reserved);
    if (resized) {
        // The world-space copies are read by every frame's fill: they live on the huge-page heap.
        const std::size_t bytes = static_cast<std::size_t>(count > 0 ? count : 1) * sizeof(V3F_C4B_T2F);
        void* block = hugePageAllocate(bytes);
        if (block && triangles_.verts) std::memcpy(block, triangles_.verts, std::min(bytes, ownedBytes_));
        hugePageFree(triangles_.verts, ownedBytes_);
        triangles_.verts = static_cast<V3F_C4B_T2F*>(block);
        ownedBytes_ = block ? bytes : 0;
        // The old block is already freed, so both counts drop to zero. With verts null, the next
        // call tries the allocation again.
        if (!block) {
            triangles_.vertCount = 0;
            triangles_.indexCount = 0;
            logError("TrianglesCommand: no memory for %d vertices", count);
            return;
        }
        triangles_.verticesChanged = true;
    }
    bool modelViewTaken = false;
    // A new matrix counts only once setModelViewChanged was called; with unchanged vertices too,
    // the stored positions stay as they are.
    if (modelViewChanged_) {
        modelView_ = modelView;
        modelViewChanged_ = false;
        modelViewTaken = true;
    }
    // The full copy also replaces colours set through setVerticesColor, while a model-view change
    // alone rewrites only x, y and z.
    if (triangles_.verticesChanged) {
        if (count > 0 && triangles.verts) std::memcpy(triangles_.verts, triangles.verts, count * sizeof(V3F_C4B_T2F));
        triangles_.verticesChanged = false;
    } else if (!modelViewTaken) {
        return;
    }
    // Starts from the caller's vertices, not the stored ones, or matrices would pile up: a shift
    // of 5 applied on two updates would move the vertices by 10.
    if (triangles.verts) transformPositions(triangles_.verts, triangles.verts, count, modelView);
}

void TrianglesCommand::cloneTriangles() {
    copy_ = std::make_unique<PrivateCopy>();
    copy_->triangles = triangles_;
    if (triangles_.verts && triangles_.vertCount > 0)
        copy_->vertices.assign(triangles_.verts, triangles_.verts + triangles_.vertCount);
    if (triangles_.indices && triangles_.indexCount > 0)
        copy_->indices.assign(triangles_.indices, triangles_.indices + triangles_.indexCount);
    // The struct copied above still points at the source arrays, so both pointers are moved to the
    // snapshot's own vectors.
    copy_->triangles.verts = copy_->vertices.empty() ? nullptr : copy_->vertices.data();
    copy_->triangles.indices = copy_->indices.empty() ? nullptr : copy_->indices.data();
}

// Either switch of mode leaves verts null until the next updateTriangles supplies vertices again.
void TrianglesCommand::setCopyTriangles(bool on) {
    if (!ownsVertices_) {
        if (on) triangles_.verts = nullptr;
    } else if (!on) {
        freeOwnedVertices();
    }
    worldSpace_ = on;
}

void TrianglesCommand::setSkipCopy(bool on) {
    if (skipCopy_ == on) return;
    if (on) freeOwnedVertices();
    skipCopy_ = on;
}

V3F_C4B_T2F* TrianglesCommand::colourTarget(int& count) {
    const Triangles& target = copy_ ? copy_->triangles : triangles_;
    count = target.verts ? target.vertCount : 0;
    return target.verts;
}

void TrianglesCommand::setVerticesColor(std::uint32_t rgba) {
    int count = 0;
    V3F_C4B_T2F* vertices = colourTarget(count);
    // Four bytes starting at r cover r, g, b and a in memory order, so on a little-endian machine
    // the lowest byte of rgba is red.
    for (int i = 0; i < count; ++i) std::memcpy(&vertices[i].r, &rgba, 4);
}

void TrianglesCommand::setQuadVerticesColor(const std::uint32_t* c0, const std::uint32_t* c1, const std::uint32_t* c2,
                                            const std::uint32_t* c3) {
    int count = 0;
    V3F_C4B_T2F* vertices = colourTarget(count);
    // Vertex 1 takes c2 and vertex 2 takes c1. A null colour leaves its vertex unchanged.
    const std::uint32_t* colours[4] = {c0, c2, c1, c3};
    for (int i = 0; i < 4 && i < count; ++i)
        if (colours[i]) std::memcpy(&vertices[i].r, colours[i], 4);
}

CustomCommand* TrianglesCommand::getBlendEquationCommands() {
    if (!blendEquationCommands_) blendEquationCommands_.reset(new (std::nothrow) std::array<CustomCommand, 2>());
    return blendEquationCommands_ ? blendEquationCommands_->data() : nullptr;
}

void TrianglesCommand::useMaterial() const {
    GL::bindTexture2D(textureName_);
    GL::blendFunc(blend_.src, blend_.dst);
    if (programState_) programState_->apply(modelView_);
    GL::bindStencilBufferTest(stencilFlag_);
}

}  // namespace engine
