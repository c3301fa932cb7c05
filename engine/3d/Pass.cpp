/*
 * Gathers and applies what a mesh draw needs: attribute binding, program, uniforms and render
 * state. Ownership runs downwards, a material retaining its technique and a technique its passes,
 * while the pointers back up are plain ones, which avoids a reference cycle. A pass without a
 * program state of its own finds one by walking up to the material. A draw belongs between bind
 * and unbind.
 */
#include "engine/3d/Pass.h"

#include "engine/3d/VertexAttribBinding.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

Pass* Pass::create(Technique* technique) { return createWithGLProgramState(technique, nullptr); }

Pass* Pass::createWithGLProgramState(Technique* technique, GLProgramState* state) {
    auto* pass = new Pass();
    pass->setTechnique(technique);
    pass->setGLProgramState(state);
    pass->autorelease();
    return pass;
}

Pass::~Pass() {
    if (state_) state_->release();
    if (binding_) binding_->release();
}

void Pass::setTechnique(Technique* technique) {
    technique_ = technique;
    setParent(technique);
}

void Pass::setGLProgramState(GLProgramState* state) {
    if (state == state_) return;
    assignRetained(state_, state);
    // Uniform locations belong to one program, so a new state makes the old ones stale.
    lookUpLocations();
}

// Looks at the pass's own state only. With none, both locations are -1 and the uniform setters do
// nothing, even though bind may still draw with the material's state.
void Pass::lookUpLocations() {
    GLProgram* program = state_ ? state_->getGLProgram() : nullptr;
    colorLocation_ = program ? program->getUniformLocation("u_color") : -1;
    paletteLocation_ = program ? program->getUniformLocation("u_matrixPalette") : -1;
}

GLProgramState* Pass::getGLProgramState() const {
    if (state_) return state_;
    const Material* material = technique_ ? technique_->getMaterial() : nullptr;
    return material ? material->getGLProgramState() : nullptr;
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding) {
    if (binding != binding_) assignRetained(binding_, binding);
}

void Pass::setUniformColor(const dmath::Vec4& colour) {
    if (colorLocation_ < 0 || !state_) return;
    state_->setUniformVec4(colorLocation_, colour.x, colour.y, colour.z, colour.w);
    state_->applyUniforms();
}

// With a premultiplied texture, (1, 0.5, 0, 0.5) is sent as (0.5, 0.25, 0, 0.5).
void Pass::setUniformColorPremultiplied(const dmath::Vec4& colour) {
    if (colorLocation_ < 0 || !state_) return;
    const Texture2DProxy* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha())
        state_->setUniformVec4(colorLocation_, colour.x * colour.w, colour.y * colour.w, colour.z * colour.w, colour.w);
    else
        state_->setUniformVec4(colorLocation_, colour.x, colour.y, colour.z, colour.w);
}

// palette must point at rows vectors in a row, as they are handed on as plain floats starting at
// the first x.
void Pass::setUniformMatrixPalette(int rows, const dmath::Vec4* palette) {
    if (paletteLocation_ >= 0 && state_) state_->setUniformVec4v(paletteLocation_, rows, &palette->x);
}

void Pass::bind(const dmath::Mat4& modelView, bool bindAttributes) {
    if (bindAttributes && binding_) binding_->bind();
    if (GLProgramState* state = getGLProgramState()) {
        state->applyGLProgram(modelView);
        state->applyUniforms();
    }
    RenderState::bind();
}

void Pass::unbind(bool restoreDefaultState) {
    if (restoreDefaultState) StateBlock::restoreDefaultState();
    if (binding_) binding_->unbind();
}

// The copy gets a clone of the program state but shares the attribute binding. state_ is set
// directly here, bypassing setGLProgramState, so the locations have to be looked up separately.
Pass* Pass::clone() const {
    auto* pass = new Pass();
    cloneInto(pass);
    pass->technique_ = technique_;
    if (state_) {
        pass->state_ = state_->clone();
        pass->state_->retain();
    }
    pass->lookUpLocations();
    pass->setVertexAttribBinding(binding_);
    pass->autorelease();
    return pass;
}

Technique::~Technique() {
    for (Pass* pass : passes_) pass->release();
}

void Technique::addPass(Pass* pass) {
    pass->retain();
    pass->setTechnique(this);
    passes_.push_back(pass);
}

void Technique::setMaterial(Material* material) {
    material_ = material;
    setParent(material);
}

Material* Material::createWithGLProgramState(GLProgramState* state) {
    auto* material = new Material();
    material->setGLProgramState(state);
    auto* technique = new Technique();
    technique->addPass(Pass::createWithGLProgramState(technique, state));
    material->setTechnique(technique);
    // setTechnique took its own reference, so the one from new is dropped and the material is left
    // as the owner.
    technique->release();
    material->autorelease();
    return material;
}

Material::~Material() {
    if (technique_) technique_->release();
    if (state_) state_->release();
}

void Material::setTechnique(Technique* technique) {
    if (technique == technique_) return;
    assignRetained(technique_, technique);
    if (technique) technique->setMaterial(this);
}

void Material::setGLProgramState(GLProgramState* state) {
    if (state != state_) assignRetained(state_, state);
}

}  // namespace engine
