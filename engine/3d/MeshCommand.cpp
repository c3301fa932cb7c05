/*
 * Binds GL state for one indexed range and draws it through a pass, a material's technique or a
 * program state, tested in that order. execute does a complete draw by itself, from binding to
 * unbinding. In a batch, preBatchDraw binds the shared vertex input, batchDraw sets each command's
 * uniforms and draws, and postBatchDraw undoes the binding, so the calls must come in that order.
 * The init calls pick the path by nulling the pointers of the others. Passes, materials, states
 * and blocks are plain pointers that are not deleted here, while the vertex array object and a
 * copied palette belong to the command.
 */
#include "engine/3d/MeshCommand.h"

#include <algorithm>
#include <cstring>

#include "engine/3d/Pass.h"
#include "engine/3d/VertexAttribBinding.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MaterialIdHash.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine/renderer/CCMeshCommand";
constexpr dmath::Vec4 kWireColour{0, 0, 0, 1};
}  // namespace

MeshCommand::~MeshCommand() {
    freeOwnedPalette();
    releaseVAO();
}

// Zeroing vao_ is what makes a later preBatchDraw build a new object. Without one the call does
// nothing, so it can be repeated.
void MeshCommand::releaseVAO() {
    if (!vao_) return;
    glApi().deleteVertexArrays(1, &vao_);
    vao_ = 0;
    GL::bindVAO(0);
}

void MeshCommand::initCommon(float globalZ, const MeshDrawRange& range, const dmath::Mat4& modelView,
                             std::uint32_t flags) {
    globalZ_ = globalZ;
    range_ = range;
    modelView_ = modelView;
    // An overlay command counts as 3D even when the 3D flag is not given.
    is3D_ = (flags & (kFlag3D | kFlagOverlay)) != 0;
    if (flags & kFlagOverlay) overlay_ = true;
}

void MeshCommand::init(float globalZ, GLuint texture, GLProgramState* state, StateBlock* block,
                       const MeshDrawRange& range, const dmath::Mat4& modelView, std::uint32_t flags) {
    texture_ = texture;
    material_ = nullptr, pass_ = nullptr;
    // The uniform lookups by name run only when the state pointer changes. initWithPasses nulls
    // state_, so coming back from a pass or material looks them up again.
    if (state != state_) setProgramState(state);
    block_ = block;
    initCommon(globalZ, range, modelView, flags);
}

void MeshCommand::init(float globalZ, Pass* pass, const MeshDrawRange& range, const dmath::Mat4& modelView,
                       std::uint32_t flags) {
    initWithPasses(pass, nullptr);
    initCommon(globalZ, range, modelView, flags);
}

void MeshCommand::init(float globalZ, Material* material, const MeshDrawRange& range, const dmath::Mat4& modelView,
                       std::uint32_t flags) {
    initWithPasses(nullptr, material);
    initCommon(globalZ, range, modelView, flags);
}

void MeshCommand::initWithPasses(Pass* pass, Material* material) {
    pass_ = pass, material_ = material, state_ = nullptr;
    instanced_ = false;
}

// A null state or program gives location -1, the same value GL gives for a uniform the program
// lacks, so the upload code needs just one test.
void MeshCommand::setProgramState(GLProgramState* state) {
    state_ = state;
    GLProgram* program = state ? state->getGLProgram() : nullptr;
    colorLocation_ = program ? program->getUniformLocation("u_color") : -1;
    paletteLocation_ = program ? program->getUniformLocation("u_matrixPalette") : -1;
}

// A null argument leaves the current state or block in place, so either can be replaced alone.
void MeshCommand::setProgramStateAndBlock(GLProgramState* state, StateBlock* block) {
    if (state && state != state_) setProgramState(state);
    if (block) block_ = block;
}

// Equal ids let commands share one set-up, so the hash covers what that set-up depends on. The
// stencil flag is read from the command and must be set before this call. Colour and palette are
// left out because batchDraw sets them for each command.
void MeshCommand::genMaterialID(GLuint texture, GLProgramState* state, GLuint vertexBuffer, GLuint indexBuffer,
                                GLenum blendSrc, GLenum blendDst) {
    const GLProgram* program = state ? state->getGLProgram() : nullptr;
    const std::uint32_t words[7] = {texture, program ? static_cast<std::uint32_t>(program->getID()) : 0u,
                                    vertexBuffer, indexBuffer, blendSrc, blendDst, stencilFlag_};
    materialId_ = hashMaterialWords(words);
}

// A borrowed palette is just forgotten; an owned one is deleted. Both end with a null pointer and
// zero owned rows.
void MeshCommand::freeOwnedPalette() {
    if (ownsPalette_) delete[] palette_;
    ownsPalette_ = false, ownedPaletteRows_ = 0;
    palette_ = nullptr;
}

// Borrowed rows must stay alive until the last draw that uses them.
void MeshCommand::setMatrixPalette(const dmath::Vec4* palette) {
    freeOwnedPalette();
    palette_ = palette;
}

// The palette size must be set first, since it gives the number of rows to copy. With no rows or a
// null source the current palette stays.
void MeshCommand::copyMatrixPalette(const dmath::Vec4* palette) {
    if (paletteSize_ <= 0 || !palette) return;
    // An owned array is reused while it is large enough: after 60 rows, a copy of 45 writes into
    // the same array, and one of 90 allocates again. A borrowed array is never written to.
    if (!ownsPalette_ || paletteSize_ > ownedPaletteRows_) {
        freeOwnedPalette();
        palette_ = new dmath::Vec4[static_cast<std::size_t>(paletteSize_)];
        ownsPalette_ = true, ownedPaletteRows_ = paletteSize_;
    }
    // The const_cast is valid because palette_ points at the non-const array allocated by this
    // method.
    std::memcpy(const_cast<dmath::Vec4*>(palette_), palette, std::size_t(paletteSize_) * sizeof(dmath::Vec4));
}

void MeshCommand::setInstancing(GLuint matrixBuffer, int instanceCount, bool instanced, bool divisor) {
    instanceMatrixBuffer_ = matrixBuffer, instanceCount_ = instanceCount;
    instanced_ = instanced, divisor_ = divisor;
}

void MeshCommand::copyTo(MeshCommand& out, bool copyPalette, Pass* pass) const {
    copyForRenderThread(out, copyPalette, pass);
    out.is3D_ = true, out.overlay_ = true;
}

// out must be a different command, because its palette is freed before this one's is read. Its
// vertex array object is not touched.
void MeshCommand::copyForRenderThread(MeshCommand& out, bool copyPalette, Pass* pass) const {
    out.globalZ_ = globalZ_, out.depth_ = depth_, out.stencilFlag_ = stencilFlag_;
    out.transparent_ = transparent_, out.skipBatching_ = skipBatching_;
    out.is3D_ = is3D_, out.overlay_ = overlay_;
    out.displayColor_ = displayColor_;
    out.setMatrixPalette(nullptr);
    out.paletteSize_ = 0;
    if (copyPalette && palette_ && paletteSize_ > 0) {
        // The size goes first because copyMatrixPalette reads it from out.
        out.paletteSize_ = paletteSize_;
        out.copyMatrixPalette(palette_);
    }
    out.materialId_ = materialId_;
    out.range_ = range_;
    out.instanceMatrixBuffer_ = instanceMatrixBuffer_, out.boneOffsetBuffer_ = boneOffsetBuffer_;
    out.instanceCount_ = instanceCount_;
    // The copy draws with a pass, and that path issues plain draws, so instancing is turned off.
    out.instanced_ = false, out.divisor_ = divisor_;
    out.modelView_ = modelView_;
    out.material_ = nullptr, out.state_ = nullptr;
    out.block_ = block_, out.texture_ = texture_;
    // With no pass given and none here, out has no path left and draws nothing, so copying a
    // material command needs an explicit pass.
    out.pass_ = pass ? pass : pass_;
    out.colorLocation_ = -1, out.paletteLocation_ = -1;
    out.wireframe_ = wireframe_;
}

bool MeshCommand::wireframeWanted() const { return wireframe_ || Configuration::getInstance()->isDrawWireframe(); }

int MeshCommand::techniquePassCount() const {
    const Technique* technique = material_ ? material_->getTechnique() : nullptr;
    return technique ? technique->getPassCount() : 0;
}

// Null for a technique with several passes: the pre and post steps then do nothing, and
// drawTechniquePasses binds and unbinds each pass itself.
Pass* MeshCommand::batchPass() const {
    if (pass_) return pass_;
    return techniquePassCount() == 1 ? material_->getTechnique()->getPassByIndex(0) : nullptr;
}

std::uint32_t MeshCommand::drawElements(bool allowInstanced) {
    if (allowInstanced && instanced_ && divisor_) {
        glDrawElementsInstanced(range_.primitive, range_.indexCount, range_.indexFormat, nullptr, instanceCount_);
        // 36 indices with 10 instances count as 360. The clamp keeps a negative instance count
        // from turning into a huge unsigned number.
        return std::uint32_t(range_.indexCount) * std::uint32_t(std::max(instanceCount_, 0));
    }
    glApi().drawElements(range_.primitive, range_.indexCount, range_.indexFormat,
                         reinterpret_cast<const void*>(range_.indexOffset));
    return std::uint32_t(range_.indexCount);
}

// bindAttributes is false inside a batch, where preBatchDraw has already bound the vertex input,
// and true where the pass has to bring its own.
void MeshCommand::preparePass(Pass* pass, bool bindAttributes) {
    pass->setUniformColorPremultiplied(displayColor_);
    if (paletteSize_ != 0 && palette_) pass->setUniformMatrixPalette(paletteSize_, palette_);
    pass->bind(modelView_, bindAttributes);
}

void MeshCommand::drawWithPass(Pass* pass) {
    drawElements(false);
    // The range is drawn a second time as lines over the filled one. Polygon mode is global GL
    // state, so it goes back to fill or later commands would be drawn as outlines too.
    if (wireframeWanted()) {
        pass->setUniformColor(kWireColour);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        drawElements(false);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    // Counts one draw; the line redraw is left out of the statistics.
    Renderer::getInstance()->addDrawStats(1, static_cast<std::uint32_t>(range_.indexCount));
}

// Sets the values on the state, so it has to run before the state's uniforms are applied. Uniforms
// the program lacks are skipped.
void MeshCommand::setProgramStateUniforms() {
    if (colorLocation_ >= 0)
        state_->setUniformVec4(colorLocation_, displayColor_.x, displayColor_.y, displayColor_.z, displayColor_.w);
    if (paletteLocation_ >= 0 && palette_) state_->setUniformVec4v(paletteLocation_, paletteSize_, &palette_->x);
}

void MeshCommand::drawProgramStateElements() {
    const std::uint32_t vertices = drawElements(true);
    if (wireframeWanted()) {
        if (colorLocation_ >= 0) {
            state_->setUniformVec4(colorLocation_, kWireColour.x, kWireColour.y, kWireColour.z, kWireColour.w);
            // The uniforms were applied before the filled draw, so the line colour needs another
            // apply. The next command sets its own colour and is not affected.
            state_->applyUniforms();
        }
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        drawElements(false);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    Renderer::getInstance()->addDrawStats(1, vertices);
}

// Callers check techniquePassCount first, which also proves that the technique is not null. Each
// pass is unbound before the next one binds, so none inherits the state of the one before.
void MeshCommand::drawTechniquePasses() {
    const Technique* technique = material_->getTechnique();
    for (int i = 0; i < technique->getPassCount(); ++i) {
        Pass* pass = technique->getPassByIndex(i);
        preparePass(pass, true);
        drawWithPass(pass);
        pass->unbind(true);
    }
}

// Relies on preBatchDraw for the vertex input of a single pass or a program state. A material
// without passes draws nothing.
void MeshCommand::batchDraw() {
    if (pass_) {
        preparePass(pass_, false);
        GL::bindStencilBufferTest(stencilFlag_);
        drawWithPass(pass_);
    } else if (material_) {
        if (techniquePassCount() == 1) {
            Pass* pass = material_->getTechnique()->getPassByIndex(0);
            preparePass(pass, false);
            drawWithPass(pass);
        } else if (techniquePassCount() > 1) {
            drawTechniquePasses();
        }
    } else if (state_) {
        setProgramStateUniforms();
        // Program and uniforms are applied without applyAttributes, as preBatchDraw has set up the
        // attributes for the whole run.
        state_->applyGLProgram(modelView_);
        state_->applyUniforms();
        GL::bindTexture2D(texture_);
        if (block_) block_->bind();
        drawProgramStateElements();
    }
    checkGLErrorInDebug(kSource, "engine::MeshCommand::batchDraw", 510);
}

void MeshCommand::preBatchDraw() {
    Pass* single = batchPass();
    if (single) {
        if (VertexAttribBinding* binding = single->getVertexAttribBinding()) binding->bind();
        return;
    }
    if (material_ || !state_) return;
    // Built on first use and kept for later batches, until releaseVAO drops it.
    if (GL::isVAOSupported() && !vao_) buildVAO();
    if (vao_) {
        GL::bindVAO(vao_);
        return;
    }
    // Attribute pointers refer to the array buffer bound when they are set, so the vertex buffer
    // comes first.
    glApi().bindBuffer(GL_ARRAY_BUFFER, range_.vertexBuffer);
    state_->applyAttributes(true);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, range_.indexBuffer);
    setupInstanceAttributes();
}

// Takes the same branches as preBatchDraw, so the pass, material, state and vertex array object
// must not change between the two calls.
void MeshCommand::postBatchDraw(bool restoreDefaultState) {
    Pass* single = batchPass();
    if (single) {
        single->unbind(restoreDefaultState);
        return;
    }
    if (material_ || !state_) return;
    if (vao_)
        GL::bindVAO(0);
    else
        unbindBuffers();
    if (restoreDefaultState) StateBlock::restoreDefaultState();
}

void MeshCommand::execute() {
    if (pass_) {
        preparePass(pass_, true);
        GL::bindStencilBufferTest(stencilFlag_);
        drawWithPass(pass_);
        pass_->unbind(true);
    } else if (material_) {
        if (techniquePassCount() > 0) drawTechniquePasses();
    } else if (state_) {
        // This path does not use the command's vertex array object: it binds the buffers before
        // applying the state and clears them afterwards.
        bindBuffers();
        setProgramStateUniforms();
        state_->apply(modelView_);
        GL::bindTexture2D(texture_);
        if (block_) block_->bind();
        drawProgramStateElements();
        StateBlock::restoreDefaultState();
        unbindBuffers();
    }
    checkGLErrorInDebug(kSource, "engine::MeshCommand::execute", 677);
}

void MeshCommand::bindBuffers() const {
    glApi().bindBuffer(GL_ARRAY_BUFFER, range_.vertexBuffer);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, range_.indexBuffer);
}

void MeshCommand::unbindBuffers() {
    glApi().bindBuffer(GL_ARRAY_BUFFER, 0);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::buildVAO() {
    if (vao_) {
        glApi().deleteVertexArrays(1, &vao_);
        GL::bindVAO(0);
    }
    glApi().genVertexArrays(1, &vao_);
    GL::bindVAO(vao_);
    glApi().bindBuffer(GL_ARRAY_BUFFER, range_.vertexBuffer);
    // Bit i stands for attribute location i: a mask of binary 1011 enables 0, 1 and 3. The enables
    // are recorded in the bound vertex array object, so they are made directly on it.
    const std::uint32_t mask = state_->getVertexAttribsFlags();
    for (GLuint i = 0; i < 32; ++i)
        if (mask & (1u << i)) glApi().enableVertexAttribArray(i);
    state_->applyAttributes(false);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, range_.indexBuffer);
    setupInstanceAttributes();
    // The index buffer binding is part of the vertex array object. Unbinding the buffers first
    // would leave the object without its index buffer.
    GL::bindVAO(0);
    unbindBuffers();
}

void MeshCommand::setupInstanceAttributes() {
    if (!instanced_) return;
    // A 4x4 matrix attribute takes four consecutive locations, one per column. A program without
    // the attribute gets no instance set-up.
    const GLint matrix = state_->getAttribLocation(GLProgram::ATTRIBUTE_NAME_INSTANCE_MATRIX);
    if (matrix < 0) return;
    // Inside this command's VAO the arrays are switched directly; without one the state cache
    // keeps the mesh's own attributes on beside the instance ones.
    const bool inVAO = vao_ != 0;
    // The mask grows as locations are enabled: own attributes 0x7 with the matrix at 4 give 0xF7,
    // and the bone offset adds its bit to that.
    std::uint32_t bits = inVAO ? 0 : state_->getVertexAttribsFlags();
    const auto enable = [&](GLint location) {
        if (inVAO) glApi().enableVertexAttribArray(GLuint(location));
        bits |= 1u << location;
    };
    glApi().bindBuffer(GL_ARRAY_BUFFER, instanceMatrixBuffer_);
    for (GLint i = 0; i < 4; ++i) enable(matrix + i);
    if (!inVAO) GL::enableVertexAttribs(bits);
    // Each matrix is 64 bytes, with columns at 0, 16, 32 and 48. With the matrix at location 5,
    // location 7 reads from byte 32.
    for (GLint i = 0; i < 4; ++i)
        glApi().vertexAttribPointer(GLuint(matrix + i), 4, GL_FLOAT, GL_FALSE, 64,
                                    reinterpret_cast<const void*>(std::intptr_t(16 * i)));
    // Without the divisor, drawElements also falls back to a plain draw, so the two follow the
    // same flag.
    if (!divisor_) return;
    // A divisor of 1 moves on one matrix per instance instead of one per vertex.
    for (GLint i = 0; i < 4; ++i) glVertexAttribDivisor(GLuint(matrix + i), 1);
    const GLint bone = state_->getAttribLocation(GLProgram::ATTRIBUTE_NAME_BONE_OFFSET);
    if (bone < 0) return;
    // The bone offsets have a buffer of their own, which must be bound before their pointer is
    // set. Each instance reads one float, packed 4 bytes apart.
    glApi().bindBuffer(GL_ARRAY_BUFFER, boneOffsetBuffer_);
    enable(bone);
    if (!inVAO) GL::enableVertexAttribs(bits);
    glApi().vertexAttribPointer(GLuint(bone), 1, GL_FLOAT, GL_FALSE, 4, nullptr);
    glVertexAttribDivisor(GLuint(bone), 1);
}

}  // namespace engine
