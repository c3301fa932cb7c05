#pragma once
// The render-thread twin of a mesh: its texture twins by usage, the sub-mesh it draws, and the
// chain of material holders, each with its own command and pass (the first is the twin's own).
// A twin without a mesh serves as the render side's full-screen quad, drawn at once.
// Render thread only, except the constructor (game thread, before any task refers to it).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "engine/3d/MeshCommand.h"
#include "engine/3d/MeshLightData.h"
#include "engine/3d/MeshRenderEffects.h"
#include "engine/renderer/MaterialProgramAssembly.h"
#include "engine/base/Ref.h"
#include "engine/renderer/MaterialHolderChain.h"
#include "engine/renderer/MaterialHolderRT.h"

namespace engine {

class GLProgramState;
class Mesh;
class MeshIndexDataProxy;
class MeshVertexDataProxy;
class Pass;
class FrameBufferProxy;
class ShadowTextureProxy;
class Sprite3DFrameData;
class Texture2DProxy;

// One material pass on the twin.
struct MeshHolder {
    explicit MeshHolder(MaterialHolderRT* material);
    ~MeshHolder();
    MeshHolder(const MeshHolder&) = delete;
    MeshHolder& operator=(const MeshHolder&) = delete;

    std::unique_ptr<MaterialHolderRT> material;
    MeshCommand command;
    Pass* pass;  // owned
    // The fog last given to a program state of the holder: a pass of another camera that would
    // give the same sets nothing.
    struct FogSet {
        const GLProgramState* state = nullptr;
        std::uint32_t version = 0;
        float start = 0, end = 0;
    } fogSet;
};

// The ground-shadow holder's colour, light direction, height and offsets on its pass's state.
void applyGroundShadowUniforms(const MaterialHolderGroundShadow& holder, GLProgramState* state);

// Turns the holder's parameter block into the pass's state block for a draw colour.
void applyHolderRenderState(const MaterialHolderRT& holder, Pass* pass, const dmath::Vec4& colour);

// The sort key of a transparent outline: below its mesh, or in its second draw order's own band.
std::uint32_t transparentOutlineKey(std::uint32_t key, std::uint8_t priorDrawOrder);

// The source factor a holder draws with: GL_ONE for a premultiplied texture where the block asks
// for GL_SRC_ALPHA. Derived at every use, never stored back into the block.
GLenum meshBlendSource(const MaterialParamData& params, const Texture2DProxy* texture);

class MeshProxy : public RefProxy, public MaterialHolderChain {
public:
    static constexpr int kUsageDiffuse = 2;
    static constexpr int kUsageSpecular = 5;
    static constexpr int kUsageReflection = 10;
    // Draw flags of the mesh's record.
    static constexpr std::uint32_t kFlagShadowMapPass = 0x200;

    explicit MeshProxy(Mesh* owner);
    ~MeshProxy() override;

    Mesh* mesh = nullptr;  // not retained; cleared by the owner's release task

    void setTextureProxy(Texture2DProxy* texture, int usage, bool refreshMaterialIds);
    Texture2DProxy* getTextureProxy(int usage) const;
    void setUsageTextureUniform(Pass* pass, Texture2DProxy* texture, int usage);
    void refreshDiffuseTextureProxyForRenderpass(Pass* pass, const MaterialHolderRT* holder);
    // The model file and material the mesh was dressed from, for the line about a missing
    // diffuse texture (empty for meshes made otherwise).
    void setModelSource(std::string file, std::string material);
    void setMeshIndexDataProxy(MeshIndexDataProxy* indexData, bool refreshMaterialIds);
    MeshIndexDataProxy* getMeshIndexDataProxy() const { return indexData_; }
    // The sub-mesh with the id in the vertex data's twin; without one the current stays.
    void resolveIndexData(const MeshVertexDataProxy* vertexData, const std::string& indexId);

    void refreshMaterialIds();
    void updateMaterialId(Pass* pass, MeshCommand& command);
    void bindVertexAttribs(GLProgramState* state);
    // Attribute binding of the pass for the sub-mesh, then the specular and reflection textures.
    void bindUsageTextures(Pass* pass);
    void setGLProgramState(GLProgramState* state);

    bool initAsScreenQuad();
    bool initWithArrays(const std::vector<float>& vertices, const std::vector<MeshVertexAttrib>& attribs,
                        const std::vector<std::uint16_t>& indices);
    // Draws the main holder's pass with its albedo (else diffuse) texture at once; nothing is queued.
    void drawNow();
    // The posted render flags of the mesh.
    void setRenderFlags(bool transparent, bool drawLine);

    // The frame's draw: rebuilds the holders' programs when due, then queues one command per
    // holder. Nothing is drawn before the sub-mesh has arrived.
    void draw(float globalZ, const dmath::Mat4& transform, std::uint32_t flags, bool lit, bool lightsChanged,
              const dmath::Vec4& colour, std::uint32_t drawOrderKey, float frameTime, bool renderingToTexture);
    void rebuildMaterialStates(const dmath::Vec4& colour);
    // Copies the rows into the main holder's command.
    void setMatrixPalette(int rows, const float* values);
    // A frame of a frame-animation cache whose rows replace the skin palette in every draw.
    void setSharedMatrixPalette(Sprite3DFrameData* frame);
    Sprite3DFrameData* getSharedMatrixPalette() const { return sharedPalette_; }
    // The lights of a record: counts into the effect settings, arrays copied; all-zero counts
    // change nothing.
    void setLights(std::uint32_t packedCounts, const float* ambient, const float* arrays);
    // Binds the state's light uniforms to the light arrays, by pointer.
    void applyLightUniforms(GLProgramState* state, std::uint32_t packedCounts);
    // For batches that draw the twin's geometry themselves.
    void applyLights(GLProgramState* state, bool update, std::uint32_t packedCounts, dmath::Vec4& colour,
                     bool hasNormals);
    const MeshLightData* getLightData() const { return lightData_.get(); }

    // ---- render effects ----
    // diffusePath names the texture in the line about a transparent material.
    void enableAlphaTest(bool on, const dmath::Vec4& shadowColor, const Vec3& lightDir, const std::string& diffusePath);
    // Without an overlay texture the overlay goes off.
    void enableOverlay(Texture2DProxy* overlay, Texture2DProxy* alphaCulling, float blend, bool edge, bool modulate);
    void setOverlayParams(const dmath::Vec4& colour, const dmath::Vec4& params, float cullingValue);
    void enableUVAnimation(bool on, bool maskFlag, Texture2DProxy* mask, const Vec2& speed, const Vec2& loopLimits,
                           const Vec2& offset, const Vec2& repeat);
    void enableMaskUVAnimation(bool on, const Vec2& speed, Texture2DProxy* colour, Texture2DProxy* mask, int uvSpace,
                               float uvBlend, const Vec2& loopLimits, const Vec2& offset, const Vec2& repeat);
    // With reset both targets become the time; else the target only rises.
    void setUVAnimationTime(float time, bool reset);
    void setUVAnimationManual(bool on);
    void setModExtraUVEnabled(bool on);
    void setHSL(bool on, int hue, int saturation, int lightness, bool variant2D);
    void enableSpecular(bool on, float intensity, float power, Texture2DProxy* texture);
    void enableEnvTex(bool on, Texture2DProxy* reflection);
    void setEffectBlendFunc(GLenum src, GLenum dst);
    // The state's program goes on the main pass, which then stays pinned.
    void setCustomEffect(GLProgramState* state, const dmath::Vec4& colour);
    void setColorEffectTextures(GLProgramState* state, Texture2DProxy* diffuse, Texture2DProxy* skin,
                                Texture2DProxy* tcolorTemplate, const dmath::Vec4& colour);
    void setColorEffectEx(std::unique_ptr<MeshColorEffect> record, Texture2DProxy* tcolorTemplate);
    void enableBloom(bool on, Texture2DProxy* texture);
    void enableBloomMask(bool on);
    void enableGroundShadowPass(bool on, GLProgramState* state, const dmath::Vec4& shadowColor,
                                const Vec3& lightDir, bool bindAttributes, float height, std::int16_t offsetX,
                                std::int16_t offsetZ);
    // Reaches the extra ground-shadow entry and every ground-shadow holder of the material chain.
    void updateGroundShadowUniforms(const dmath::Vec4& shadowColor, const Vec3& lightDir, float height);
    void enableShadowMeshCommand(bool on, GLProgramState* state);
    void setNoOutline(bool on);
    // The shadow receiver: the shadow colour, fade factor and the light's frame buffer (whose
    // texture is the shadow map); null removes it unless the main program is pinned.
    void setShadowReceiver(const float colour[3], float fade, FrameBufferProxy* lightFrameBuffer);
    void removeShadowReceiver();
    ShadowTextureProxy* getShadowReceiver() const { return shadowReceiver_; }
    // Records 55 to 57: stored in the receiver, uploaded at the next draw.
    void setShadowColor(const float colour[3], float fade);
    void setShadowFocusLength(float focusLength);
    void setShadowMatrix(const dmath::Mat4& lightPVM);
    // Builds the dynamic effect's program; the previous one stays when that fails.
    void refreshZqEffect();
    // The main holder's albedo, else the diffuse-usage texture.
    Texture2DProxy* getDiffuseTextureProxy() const;
    MeshCommand* getShadowMeshCommand() const { return castCommand_.get(); }
    GLProgramState* getShadowGLProgramState() const;
    StateBlock* getShadowStateBlock() const;

    // MaterialHolderChain
    MaterialHolderRT* restartHolders(std::uint8_t pbrUsed, bool rebuild) override;
    void appendHolder(MaterialHolderRT* holder) override;
    GLProgramState* getGLProgramState() override;

    MeshHolder& getMainHolder() { return *holders_.front(); }
    const std::vector<std::unique_ptr<MeshHolder>>& getHolders() const { return holders_; }
    // Drops every holder after the main one.
    void dropFurtherHolders();
    MeshRenderEffects* ensureEffectSettings();
    MeshRenderEffects* getEffectSettings() const { return effectSettings_.get(); }
    bool isDirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    bool isMaterialApplied() const { return materialApplied_; }
    void setMaterialApplied(bool applied) { materialApplied_ = applied; }
    bool getDrawLine() const { return drawLine_; }

    StateBlock* getStateBlock() const;
    GLuint getVertexBuffer() const;
    GLuint getIndexBuffer() const;
    int getIndexCount() const;
    std::intptr_t getIndexOffset() const;
    GLenum getPrimitiveType() const;
    GLenum getIndexFormat() const { return GL_UNSIGNED_SHORT; }
    int getMeshVertexAttribCount() const;
    const MeshVertexAttrib& getMeshVertexAttrib(int index) const;
    int getVertexSizeInBytes() const;
    bool hasVertexAttrib(int attrib) const;
    MeshDrawRange getDrawRange() const;

private:
    MeshVertexLayout vertexLayout() const;
    // The dynamic effect's pass loses its program once none of its effects is on.
    void turnOffDynamicEffect();
    void pinMainProgram(GLProgramState* state, const dmath::Vec4& colour);
    // The effect steps of a main-holder draw outside the shadow-map pass.
    void queueBloomHooks(MeshCommand& main, float globalZ, const dmath::Mat4& transform, std::uint32_t flags);
    void setDynamicEffectUniforms(GLProgramState* state);
    // The rebuild's dynamic-effect program and the effect blend function.
    void rebuildEffectPrograms(const dmath::Vec4& colour);

    std::vector<std::unique_ptr<MeshHolder>> holders_;
    std::map<int, Texture2DProxy*> textures_;
    std::string modelFile_, modelMaterial_;
    MeshIndexDataProxy* indexData_ = nullptr;
    std::unique_ptr<MeshRenderEffects> effectSettings_;
    std::unique_ptr<MeshLightData> lightData_;
    MeshVertexDataProxy* ownVertexData_ = nullptr;  // the screen quad's
    // The shadow values on a state: the rebuild's full set, or a draw's changed groups.
    void setShadowUniforms(GLProgramState* state, bool all, bool transformMoved) const;
    std::unique_ptr<MeshCommand> castCommand_;
    ShadowTextureProxy* shadowReceiver_ = nullptr;
    Pass* castPass_ = nullptr;
    Sprite3DFrameData* sharedPalette_ = nullptr;
    bool dirty_ = true;
    bool materialApplied_ = true;
    bool drawLine_ = false;
};

}  // namespace engine
