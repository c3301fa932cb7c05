#pragma once
// Passes of a material's technique: a render state with the program state it draws with and the
// attribute binding of the sub-mesh. The technique and material here are the small part of the
// engine kit's that mesh commands walk (current technique, its passes, the material's program
// state). Render thread only.
#include <vector>

#include "engine/base/DirectorMath.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/RenderState.h"

namespace engine {

class GLProgramState;
class Material;
class Technique;
class VertexAttribBinding;

class Pass : public RenderState {
public:
    // Autoreleased on the render thread's pool.
    static Pass* create(Technique* technique);
    static Pass* createWithGLProgramState(Technique* technique, GLProgramState* state);
    ~Pass() override;

    void setTechnique(Technique* technique);
    Technique* getTechnique() const { return technique_; }
    void setGLProgramState(GLProgramState* state);
    // Its own state, else the one its technique's material holds.
    GLProgramState* getGLProgramState() const;
    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttribBinding() const { return binding_; }

    void setUniformColor(const dmath::Vec4& colour);
    // Colour times alpha when the pass's texture holds premultiplied alpha; uniforms not applied.
    void setUniformColorPremultiplied(const dmath::Vec4& colour);
    void setUniformMatrixPalette(int rows, const dmath::Vec4* palette);
    GLint getColorLocation() const { return colorLocation_; }
    GLint getMatrixPaletteLocation() const { return paletteLocation_; }

    void bind(const dmath::Mat4& modelView) { bind(modelView, true); }
    void bind(const dmath::Mat4& modelView, bool bindAttributes);
    void unbind(bool restoreDefaultState);
    Pass* clone() const;

private:
    void lookUpLocations();

    Technique* technique_ = nullptr;
    GLProgramState* state_ = nullptr;
    VertexAttribBinding* binding_ = nullptr;
    GLint colorLocation_ = -1;
    GLint paletteLocation_ = -1;
};

class Technique : public RenderState {
public:
    ~Technique() override;
    // Retains the pass and makes this its technique.
    void addPass(Pass* pass);
    int getPassCount() const { return static_cast<int>(passes_.size()); }
    Pass* getPassByIndex(int index) const { return passes_[static_cast<std::size_t>(index)]; }
    void setMaterial(Material* material);
    Material* getMaterial() const { return material_; }

private:
    std::vector<Pass*> passes_;
    Material* material_ = nullptr;
};

class Material : public RenderState {
public:
    // Autoreleased: one technique with one pass drawing the state.
    static Material* createWithGLProgramState(GLProgramState* state);
    ~Material() override;
    // Retains the technique and makes this its material.
    void setTechnique(Technique* technique);
    Technique* getTechnique() const { return technique_; }
    void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return state_; }

private:
    Technique* technique_ = nullptr;
    GLProgramState* state_ = nullptr;
};

}  // namespace engine
