/*
 * Keeps a mirror of the fixed-function GL state and compares switches, cull side and depth
 * function with it before calling the driver. A RenderState's bind selects its texture, resolves
 * each setting along the parent chain into its own block, then hands that block's values to
 * applyGLState. The setGL functions change the default block as well as the mirror, the apply
 * functions leave the default alone, and restoreDefaultState brings GL back to it. Both global
 * blocks are shared statics without a lock, and the mirror stays right only while other code that
 * calls GL directly updates it too.
 */
#include "engine/renderer/RenderState.h"

#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

StateBlock* StateBlock::_defaultState = nullptr;
StateBlock* StateBlock::_glState = nullptr;

namespace {

void switchGL(std::uint32_t bit, bool on) {
    // Depth writing is not a glEnable capability, so it needs its own call.
    if (bit == StateBlock::kDepthWrite) {
        glApi().depthMask(on ? GL_TRUE : GL_FALSE);
        return;
    }
    const GLenum cap = bit == StateBlock::kBlend ? GL_BLEND : bit == StateBlock::kCullFace ? GL_CULL_FACE : GL_DEPTH_TEST;
    on ? glApi().enable(cap) : glApi().disable(cap);
}

// Any bit other than the first three yields depthWrite, so callers must pass one of the four
// switch bits and not, for example, kBlendFunc.
bool& switchField(StateBlock& block, std::uint32_t bit) {
    switch (bit) {
    case StateBlock::kBlend: return block.blend;
    case StateBlock::kCullFace: return block.cullFace;
    case StateBlock::kDepthTest: return block.depthTest;
    default: return block.depthWrite;
    }
}

// Sets a switch of _glState, calling GL only when it differs.
void applySwitch(std::uint32_t bit, bool on) {
    RenderState::initialize();
    StateBlock& gl = *StateBlock::_glState;
    bool& field = switchField(gl, bit);
    if (field == on) return;
    switchGL(bit, on);
    field = on;
    // The field and its bit hold the same fact and must change together: applyGLState compares the
    // whole bit set first and looks at single fields only when the sets differ.
    gl.enabledBits = on ? (gl.enabledBits | bit) : (gl.enabledBits & ~bit);
    gl.dirty = true;
}

// The default block is compared separately from the mirror, because a draw may already have put GL
// at the wanted value while the default still holds the other one.
void setBothSwitch(std::uint32_t bit, bool on) {
    applySwitch(bit, on);
    StateBlock& def = *StateBlock::_defaultState;
    bool& field = switchField(def, bit);
    if (field == on) return;
    field = on;
    def.enabledBits = on ? (def.enabledBits | bit) : (def.enabledBits & ~bit);
    def.dirty = true;
}

// Only on/off settings belong here; blend function, depth function and cull side are values and
// are merged and applied one by one.
constexpr std::uint32_t kSwitchOrder[] = {StateBlock::kBlend, StateBlock::kCullFace, StateBlock::kDepthTest,
                                          StateBlock::kDepthWrite};

}  // namespace

void applyGLBlend(bool on) { applySwitch(StateBlock::kBlend, on); }
void applyGLDepthTest(bool on) { applySwitch(StateBlock::kDepthTest, on); }
void applyGLDepthWrite(bool on) { applySwitch(StateBlock::kDepthWrite, on); }
void applyGLCullFace(bool on) { applySwitch(StateBlock::kCullFace, on); }
void applyGLDepthFunction(GLenum func) {
    RenderState::initialize();
    StateBlock& gl = *StateBlock::_glState;
    if (gl.depthFunction == func) return;
    glApi().depthFunc(func);
    gl.depthFunction = func;
    gl.dirty = true;
}

void setGLBlend(bool on) { setBothSwitch(StateBlock::kBlend, on); }
void setGLDepthTest(bool on) { setBothSwitch(StateBlock::kDepthTest, on); }
void setGLDepthWrite(bool on) { setBothSwitch(StateBlock::kDepthWrite, on); }
void setGLCullFace(bool on) { setBothSwitch(StateBlock::kCullFace, on); }
void setGLDepthFunction(GLenum func) {
    applyGLDepthFunction(func);
    StateBlock::_defaultState->depthFunction = func;
    StateBlock::_defaultState->dirty = true;
}

// ---- StateBlock ----

void StateBlock::setSwitch(bool& field, std::uint32_t bit, bool on, bool isExplicit) {
    if (field != on) {
        field = on;
        enabledBits = on ? (enabledBits | bit) : (enabledBits & ~bit);
        dirty = true;
    }
    // The explicit mark is set even when the value did not change, so a merge takes the setting
    // from this block rather than from a parent that says otherwise.
    if (isExplicit) explicitBits |= bit;
}

void StateBlock::setBlend(bool on, bool isExplicit) { setSwitch(blend, kBlend, on, isExplicit); }
void StateBlock::setCullFace(bool on, bool isExplicit) { setSwitch(cullFace, kCullFace, on, isExplicit); }
void StateBlock::setDepthTest(bool on, bool isExplicit) { setSwitch(depthTest, kDepthTest, on, isExplicit); }
void StateBlock::setDepthWrite(bool on, bool isExplicit) { setSwitch(depthWrite, kDepthWrite, on, isExplicit); }

void StateBlock::setBlendFunc(const BlendFunc& func, bool isExplicit) {
    blendFunc = func;
    dirty = true;
    if (isExplicit) explicitBits |= kBlendFunc;
}

void StateBlock::setCullFaceSide(GLenum side, bool isExplicit) {
    cullFaceSide = side;
    dirty = true;
    if (isExplicit) explicitBits |= kCullFaceSide;
}

void StateBlock::setDepthFunction(GLenum func, bool isExplicit) {
    depthFunction = func;
    dirty = true;
    if (isExplicit) explicitBits |= kDepthFunc;
}

void StateBlock::bind() { applyGLState(enabledBits, blendFunc.src, blendFunc.dst, cullFaceSide, depthFunction); }

void StateBlock::applyGLState(std::uint32_t bits, GLenum src, GLenum dst, GLenum cullSide, GLenum depthFunc) {
    RenderState::initialize();
    StateBlock& gl = *_glState;
    // With bits 0x9 (blend, depth test) against a new context's 0x10 (depth write), blend and
    // depth test are switched on, depth write off, and culling makes no GL call; the mirror then
    // holds 0x9.
    if (bits != gl.enabledBits)
        for (std::uint32_t bit : kSwitchOrder) applySwitch(bit, (bits & bit) != 0);
    // The blend function goes through the GL wrapper; the mirror's blendFunc takes no part in the
    // comparison.
    GL::blendFunc(src, dst);
    if (cullSide != gl.cullFaceSide) {
        glApi().cullFace(cullSide);
        gl.cullFaceSide = cullSide;
        gl.dirty = true;
    }
    applyGLDepthFunction(depthFunc);
}

// Covers the four switches, the cull side and the depth function. The blend function is not
// restored, so a draw that depends on one has to set it.
void StateBlock::restoreDefaultState() {
    RenderState::initialize();
    const StateBlock& def = *_defaultState;
    StateBlock& gl = *_glState;
    if (def.enabledBits != gl.enabledBits)
        for (std::uint32_t bit : kSwitchOrder) applySwitch(bit, switchField(const_cast<StateBlock&>(def), bit));
    if (def.cullFaceSide != gl.cullFaceSide) {
        glApi().cullFace(def.cullFaceSide);
        gl.cullFaceSide = def.cullFaceSide;
    }
    applyGLDepthFunction(def.depthFunction);
}

void StateBlock::copyValuesFrom(const StateBlock& other) {
    cullFace = other.cullFace;
    depthTest = other.depthTest;
    depthWrite = other.depthWrite;
    depthFunction = other.depthFunction;
    blend = other.blend;
    blendFunc = other.blendFunc;
    cullFaceSide = other.cullFaceSide;
    frontFace = other.frontFace;
    enabledBits = other.enabledBits;
    explicitBits = other.explicitBits;
}

// ---- RenderState ----

RenderState::RenderState() : block_(new StateBlock()) {}

// The parent is not released because setParent takes no reference: a parent must outlive the
// binding of its children.
RenderState::~RenderState() {
    if (texture_) texture_->release();
    block_->release();
}

void RenderState::initialize() {
    if (!StateBlock::_defaultState) StateBlock::_defaultState = new StateBlock();
    if (StateBlock::_glState) return;
    // The mirror starts as a new GL context does (blending, depth test and culling off, depth
    // writes on), so the first request for each switch reaches GL.
    auto* gl = new StateBlock();
    gl->blend = gl->depthTest = gl->cullFace = false;
    gl->depthWrite = true;
    // A new block starts with the blend and depth test bits, so the bits are rewritten to agree
    // with the fields set above. Cull side and depth function keep the block's GL_BACK and
    // GL_LESS, which are GL's own initial values.
    gl->enabledBits = StateBlock::kDepthWrite;
    StateBlock::_glState = gl;
}

void RenderState::initializeForNewContext() {
    // Only the mirror is replaced; the default block describes what drawing code expects and
    // survives a change of context.
    if (StateBlock::_glState) StateBlock::_glState->release();
    StateBlock::_glState = nullptr;
    initialize();
}

void RenderState::setTexture(Texture2DProxy* texture) {
    if (texture_ == texture) return;
    // The new texture is retained before the old one is released, in case the old one holds the
    // last other reference to it.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void RenderState::cloneInto(RenderState* other) const {
    other->block_->copyValuesFrom(*block_);
    other->name_ = name_;
    other->setTexture(texture_);
    other->parent_ = parent_;
}

// Example: if this block explicitly sets blend and its parent sets blend and culling, blend comes
// from here and culling from the parent; a setting that no block marks keeps the value it has.
void RenderState::mergeParentChain() {
    bool anyDirty = false;
    for (RenderState* state = this; state; state = state->parent_) {
        if (state->block_->dirty) {
            state->block_->dirty = false;
            anyDirty = true;
        }
    }
    if (!anyDirty) return;
    StateBlock& mine = *block_;
    // For each setting the nearest block that set it explicitly gives the value.
    auto firstExplicit = [this](std::uint32_t bit) -> const StateBlock* {
        for (RenderState* state = this; state; state = state->parent_)
            if (state->block_->explicitBits & bit) return state->block_;
        return nullptr;
    };
    // Inherited values are stored without the explicit mark; with it they would count as this
    // block's own and hide later changes in the parent.
    for (std::uint32_t bit : kSwitchOrder)
        if (const StateBlock* source = firstExplicit(bit))
            mine.setSwitch(switchField(mine, bit), bit, switchField(const_cast<StateBlock&>(*source), bit), false);
    if (const StateBlock* source = firstExplicit(StateBlock::kBlendFunc)) mine.setBlendFunc(source->blendFunc, false);
    if (const StateBlock* source = firstExplicit(StateBlock::kCullFaceSide)) mine.setCullFaceSide(source->cullFaceSide, false);
    if (const StateBlock* source = firstExplicit(StateBlock::kDepthFunc)) mine.setDepthFunction(source->depthFunction, false);
    // The setters above raise the flag again, and left up it would force a full merge at the next
    // bind.
    mine.dirty = false;
}

void RenderState::bind() {
    // Without a texture, name 0 is bound, so the draw does not pick up the previous one's texture.
    GL::bindTexture2D(texture_ ? texture_->getName() : 0);
    mergeParentChain();
    block_->bind();
}

}  // namespace engine
