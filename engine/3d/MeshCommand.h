#pragma once
// Draws one sub-mesh range on the render thread in one of three ways: with a pass (its render
// state, program state and cached attribute binding), with a material's current technique (each
// of its passes), or with a program state, a state block and a texture (with a VAO of its own).
// Runs of equal material ids share one set-up: preBatchDraw, batchDraw for each, postBatchDraw.
#include <cstdint>

#include "engine/base/DirectorMath.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderState.h"

namespace engine {

class GLProgramState;
class Material;
class Pass;

// The range of one sub-mesh in its buffers.
struct MeshDrawRange {
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLenum primitive = GL_TRIANGLES;
    GLenum indexFormat = GL_UNSIGNED_SHORT;
    int indexCount = 0;
    std::intptr_t indexOffset = 0;
};

class MeshCommand : public MeshBatchCommand {
public:
    MeshCommand() = default;
    ~MeshCommand() override;

    void init(float globalZ, GLuint texture, GLProgramState* state, StateBlock* block, const MeshDrawRange& range,
              const dmath::Mat4& modelView, std::uint32_t flags);
    void init(float globalZ, Pass* pass, const MeshDrawRange& range, const dmath::Mat4& modelView, std::uint32_t flags);
    void init(float globalZ, Material* material, const MeshDrawRange& range, const dmath::Mat4& modelView,
              std::uint32_t flags);

    void setProgramStateAndBlock(GLProgramState* state, StateBlock* block);
    void genMaterialID(GLuint texture, GLProgramState* state, GLuint vertexBuffer, GLuint indexBuffer, GLenum blendSrc,
                       GLenum blendDst);
    void setMaterialID(std::uint32_t id) { materialId_ = id; }
    std::uint32_t getMaterialID() const override { return materialId_; }
    void setDisplayColor(const dmath::Vec4& colour) { displayColor_ = colour; }
    const dmath::Vec4& getDisplayColor() const { return displayColor_; }
    void setMatrixPaletteSize(int rows) { paletteSize_ = rows; }
    const dmath::Vec4* getMatrixPalette() const { return palette_; }
    // Uses the rows without owning them (an owned copy is freed first).
    void setMatrixPalette(const dmath::Vec4* palette);
    // Keeps a copy of palette-size rows of its own.
    void copyMatrixPalette(const dmath::Vec4* palette);
    void setInstancing(GLuint matrixBuffer, int instanceCount, bool instanced, bool divisor);
    void setBoneOffsetBuffer(GLuint buffer) { boneOffsetBuffer_ = buffer; }
    // The next draw builds its vertex array object again (new buffers or a new program).
    void releaseVAO();
    void setWireframe(bool on) { wireframe_ = on; }
    // out becomes a 3D overlay copy drawing with the pass (this one's when null), no program state.
    void copyTo(MeshCommand& out, bool copyPalette, Pass* pass) const;
    // As copyTo, but out keeps this command's 3D and overlay flags: a copy another twin draws as
    // its own (after-images of a mesh).
    void copyForRenderThread(MeshCommand& out, bool copyPalette, Pass* pass) const;
    void setModelView(const dmath::Mat4& transform) { modelView_ = transform; }

    void preBatchDraw() override;
    void batchDraw() override;
    void postBatchDraw(bool restoreDefaultState) override;
    void execute() override;

    Pass* getPass() const { return pass_; }
    Material* getMaterial() const { return material_; }
    GLProgramState* getGLProgramState() const { return state_; }
    GLuint getVAO() const { return vao_; }
    const MeshDrawRange& getRange() const { return range_; }
    const dmath::Mat4& getModelView() const { return modelView_; }
    bool isInstanced() const { return instanced_; }

private:
    void initCommon(float globalZ, const MeshDrawRange& range, const dmath::Mat4& modelView, std::uint32_t flags);
    void setProgramState(GLProgramState* state);
    // The pass and material paths draw without a program state of their own, never instanced.
    void initWithPasses(Pass* pass, Material* material);
    void freeOwnedPalette();
    // Colour and palette into the pass, then its bind.
    void preparePass(Pass* pass, bool bindAttributes);
    void drawWithPass(Pass* pass);
    void setProgramStateUniforms();
    void drawProgramStateElements();
    // Answers the vertices drawn: the indices times the copies of an instanced draw.
    std::uint32_t drawElements(bool allowInstanced);
    bool wireframeWanted() const;
    void drawTechniquePasses();
    void buildVAO();
    void setupInstanceAttributes();
    void bindBuffers() const;
    static void unbindBuffers();
    int techniquePassCount() const;
    // The pass a batch binds once: the command's, or its technique's only one.
    Pass* batchPass() const;

    dmath::Vec4 displayColor_{1, 1, 1, 1};
    const dmath::Vec4* palette_ = nullptr;
    int paletteSize_ = 0;
    std::uint32_t materialId_ = 0;
    GLuint vao_ = 0;
    MeshDrawRange range_;
    GLuint instanceMatrixBuffer_ = 0;
    GLuint boneOffsetBuffer_ = 0;
    int instanceCount_ = 0;
    dmath::Mat4 modelView_;
    Material* material_ = nullptr;
    GLProgramState* state_ = nullptr;
    StateBlock* block_ = nullptr;
    GLuint texture_ = 0;
    Pass* pass_ = nullptr;
    GLint colorLocation_ = -1;
    GLint paletteLocation_ = -1;
    bool wireframe_ = false;
    bool ownsPalette_ = false;
    int ownedPaletteRows_ = 0;
    bool instanced_ = false;
    bool divisor_ = false;
};

}  // namespace engine
