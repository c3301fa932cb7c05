#pragma once
// The full-screen effects of the post-processing chain (render thread only). Each effect reads
// the picture from the manager's current view and either leaves its result in a view for the
// next effect (hasNext) or draws to the window's frame buffer and clears the current view.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"

namespace engine {

class FboTexture;
class FrameBufferProxy;
class GLProgramState;
class RenderCommand;
struct RefractionClient;
class Texture2DProxy;

namespace post_process {
// What turning the scene's depths into camera distances depends on: the renderer's projection
// with the camera's view taken out, and whether the camera is orthographic (the same matrix
// reads the depth another way then).
struct DepthProjection {
    dmath::Mat4 matrix;
    bool orthographic = false;
    // The camera being drawn.
    static DepthProjection current();
    // All 16 floats bitwise and the camera kind.
    bool sameAs(const DepthProjection& other) const;
};
}  // namespace post_process

// A pooled render target of the chain.
class RenderTargetView : public RefProxy {
public:
    ~RenderTargetView() override;
    // Back to its pool for this frame; its quad's program state is dropped.
    void recycle();

    // Whether its frame buffer is that many pixels wide and high.
    bool hasPixelSize(int width, int height) const;

    FboTexture* texture = nullptr;  // owned
    bool inUse = false;
    bool multisampleRequest = false;
    std::int32_t lastFrame = 0;  // the renderer's frame that last took it
};

enum class PostProcessKind : int { Bloom = 0, Fog = 1, Dof = 2, RadialBlur = 3, Refraction = 4, Base = 5, Custom = 6 };

class PostProcess : public RefProxy {
public:
    explicit PostProcess(PostProcessKind kind) : kind(kind) {}
    ~PostProcess() override;

    virtual void addCommand(RenderCommand* command) { commands.push_back(command); }
    virtual void render() {}
    virtual bool prepareTargets() { return true; }
    // Sets renderThisFrame; true when this effect renders, else hasNext (the chain goes on).
    virtual bool checkNeedRender(bool* needsDepth);

    std::vector<RenderCommand*> commands;
    GLProgramState* programState = nullptr;
    PostProcessKind kind;
    std::uint16_t cameraMask = 0;
    bool hasNext = false;
    bool renderThisFrame = false;
    bool nextNeedsDepth = false;
    RenderTargetView* depthRtv = nullptr;

protected:
    // Keeps the manager's depth view (retained) and binds its depth texture to "u_depthTex";
    // false without one.
    bool takeDepthView();
    // The depth view's depth texture, or null.
    Texture2DProxy* depthTexture() const;
    void setProgramState(GLProgramState* state);
};

// One program drawn once over the picture; also the base of fog and radial blur.
class CustomEffect : public PostProcess {
public:
    CustomEffect() : PostProcess(PostProcessKind::Custom) {}
    explicit CustomEffect(PostProcessKind kind) : PostProcess(kind) {}
    bool init(GLProgramState* state, std::uint16_t mask);
    void render() override;
    bool checkNeedRender(bool* needsDepth) override;

    bool enabled = false;
    bool needsDepth = false;
};

class FogEffect : public CustomEffect {
public:
    FogEffect() : CustomEffect(PostProcessKind::Fog) {}
    bool init(std::uint16_t mask);
    void render() override;
    bool prepareTargets() override;
    bool checkNeedRender(bool* needsDepth) override;

    bool paramsDirty = false;

private:
    // The program of the equation's kind (each exponential fog has its own, the others are
    // linear), made when the kind changes; false when it cannot be made.
    bool useProgramFor(int equation);

    std::uint32_t pushedVersion_ = ~0u;
    int programKind_ = -1;
    post_process::DepthProjection pushedProjection_;
};

class CamRadialBlur : public CustomEffect {
public:
    CamRadialBlur() : CustomEffect(PostProcessKind::RadialBlur) {}
    bool init(std::uint16_t mask, float sampleDist, float sampleStrength, float centerX, float centerY);
};

// Depth of field from the scene's depth texture: two half-size blur passes whose alpha says how
// much of the blurred picture covers the sharp one.
class DofEffect : public PostProcess {
public:
    DofEffect() : PostProcess(PostProcessKind::Dof) {}
    ~DofEffect() override;
    bool init(std::uint16_t mask, bool farBlur, bool nearBlur, int quality);
    void render() override;
    bool prepareTargets() override;
    bool checkNeedRender(bool* needsDepth) override;
    // The defines of a quality and blur choice.
    static std::string defines(int quality, bool farBlur, bool nearBlur);
    static const std::vector<float>& weights(int quality);

    GLProgramState* copyState = nullptr;
    // Medium and high kernels: the program that writes every depth texel's tap share for the
    // blur passes to read (one reference).
    GLProgramState* shareState = nullptr;
    post_process::DepthProjection lastProjection;
    std::uint8_t quality = 0;
    bool paramsDirty = true;
    bool farBlur = false;
    bool nearBlur = false;

private:
    class ShareTexture;
    void setProjectionUniforms(const post_process::DepthProjection& projection);
    // Draws the shares into their texture, made or resized to the depth's size; false when it
    // cannot be drawn into.
    bool drawShares(RenderTargetView* source);
    ShareTexture* shares_ = nullptr;  // one reference
    std::uint32_t pushedVersion_ = ~0u;
};

// Glow: the commands handed to slot 0 are drawn into a reduced target (occluded by the scene's
// depth in modes 0 and 1), blurred in two passes and added to the picture.
class Bloom : public PostProcess {
public:
    struct Tap {
        float offset, weight;
    };
    Bloom() : PostProcess(PostProcessKind::Bloom) {}
    ~Bloom() override;
    bool init(float radius, float sigma, float amount, unsigned downScale);
    void addOccluder(RenderCommand* command) { occluders.push_back(command); }
    // The mask and blur passes: in the chain (modes 0 and 1) or at record 58 (mode 2).
    void renderMask();
    void render() override;
    bool checkNeedRender(bool* needsDepth) override;
    static std::vector<Tap> computeBlurWeights(int taps, float spread);
    // The blur fragment of the taps along one direction, `step` (x, y) apart per unit of offset.
    static std::string blurFragment(const std::vector<Tap>& taps, float stepX, float stepY);

    std::vector<RenderCommand*> occluders;
    // The horizontal blur (programState holds the vertical one).
    GLProgramState* horizontalState = nullptr;
    GLProgramState* copyState = nullptr;
    // The last effect's copy of a multisampled scene, straight from its samples (GL 3 only).
    GLProgramState* samplesState = nullptr;
    RenderTargetView* resultRtv = nullptr;
    int tapCount = 0;
    unsigned divisor = 2;
    float spread = 0;
    float texel[2] = {0, 0};  // the reduced target's texel, the blur programs' steps
    float amount = 1.0f;
    int mode = 0;  // 0 depth blitted, 1 depth texture attached, 2 masks at record 58

private:
    // The mask and blur passes; the scene's target is ended (resolved when `resolve`) before
    // them and begun again after them when `resume`.
    void blurMask(bool resume, bool resolve);
    // Whether the last copy of this scene can average its samples instead of its resolve.
    bool readsSamples(const FboTexture* scene) const;
    bool failMask(RenderTargetView* source);
    void drawMasks(RenderTargetView* source, RenderTargetView* content);
    void blurInto(RenderTargetView* from, RenderTargetView* to, int pass);
};

// Refraction: the commands handed to slot 4 sample the finished picture behind them (u_bgTex),
// shifted by their texture's alpha.
class Refraction : public PostProcess {
public:
    Refraction() : PostProcess(PostProcessKind::Refraction) {}
    ~Refraction() override;
    bool init(float offset, int scheme, bool depthTest);
    // The program state refracting meshes draw with (made once).
    GLProgramState* getMeshProgramState();
    // The background, offset and scheme on a twin's refracting state.
    void setRefractionUniforms(GLProgramState* state) const;
    void render() override;
    bool checkNeedRender(bool* needsDepth) override;

    GLProgramState* meshState = nullptr;
    // Twins of this frame's commands: drawn plain into the scheme-1 background, refracting after.
    std::vector<RefractionClient*> clients;
    // The picture behind the commands while they draw.
    Texture2DProxy* backgroundTexture = nullptr;
    int scheme = 0;
    float offset = 1.0f;
    bool depthTest = false;

private:
    void drawCommands(bool depth);
    void setClientsActive(bool active);
};

// The chain's shared pieces.
namespace post_process {
// The shared vertex program's effect: position through, texture coordinate copied (flipped
// with u_flipY 1).
GLProgramState* createEffectState(const char* fragment, const std::string& defines = {});
// The copy program: the texture drawn unchanged. With gamma correction it is the material's
// full-screen program, whose copies go through the gamma curve and back.
GLProgramState* createCopyState();
// FXAA over a frame of the size; texelGrid (GL 3 only) when the picture has that size too.
GLProgramState* createFxaaState(float width, float height, bool texelGrid);
// u_depthToZ, which turns a depth in -1..1 into the camera distance: P3Z / (P2Z + d), or
// (P3Z - d) / P2Z when the depth is linear (orthographic).
void setDepthToZ(GLProgramState* state, const dmath::Mat4& projection, bool linearDepth);
std::uint16_t currentCameraFlag();
// Blend, depth test and depth write of the next quad draw, in GL and the state blocks.
void setQuadState(bool blend, bool depthTest, bool depthWrite);
// What the camera's target holds under its viewport when the chain starts: what other cameras
// drew (or anything unknown), or only a clear of transparent or of opaque black.
enum class Underlay { Kept, Transparent, OpaqueBlack };
Underlay underlayHere();
// Shows the view's picture (ended) through the state where the camera draws, over what its
// target holds there: the picture's colours come premultiplied by its coverage, so what the
// camera drew nothing over stays as the cameras before it left it. Over a clear of transparent
// or of opaque black that blend gives the picture itself (with alpha 1 over opaque), which is
// then written without reading the target: copied by a blit where `copies` says the state only
// copies texels and the target takes the picture's alpha as it is.
void presentPicture(RenderTargetView* view, GLProgramState* state, bool copies = false);
// Copies the view's picture texel for texel into what is bound, where the viewport has its size
// and the copy program would draw it unchanged: a blit instead of a shading pass. False
// otherwise (or when the blit fails), for the caller to draw it.
bool blitPicture(RenderTargetView* view);
// Copies the whole frame buffer into the viewport of what is bound (depth needs the same size);
// false without a GL 3 blit or when it fails.
bool blitIntoViewport(FrameBufferProxy* source, unsigned mask);
}  // namespace post_process

}  // namespace engine
