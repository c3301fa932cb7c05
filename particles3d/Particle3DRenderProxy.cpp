/*
 * Does the render-thread half of particle rendering: it keeps GL state and shader programs and
 * turns draw records into mesh commands. The base twin owns only a reference to a state block,
 * while the entity twin adds a program state and one mesh command that it reuses. init has to run
 * before drawing, setHSL may then switch the program, and each draw refreshes depth and blend
 * state before submitting. Programs are cached by key, so twins with the same texture and HSL
 * choice share one.
 */
#include "particles3d/Particle3DRenderProxy.h"

#include "engine/2d/SceneServices.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/MaterialShaderSources.h"
#include "engine/renderer/PostProcessRouting.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/ShaderSources.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/VertexBuffer.h"
#include "particles3d/Particle3DRecords.h"

#include <cstddef>

namespace engine {

namespace {

// Clears the pointer after the release, so a second call does nothing and init can safely be
// repeated.
template <class T>
void dropRef(T*& object) {
    if (object) object->release();
    object = nullptr;
}

// Both markers must match the text in the two fragment sources below exactly, line break included,
// because they locate where the HSL code goes.
constexpr const char* kHslVarsMarker = "\n#ifdef USE_HSL_VARS";
constexpr const char* kHslCodeMarker = "\n#ifdef USE_HSL_CODE";

// Multiplies texture, vertex colour and u_color. The HSL blocks stay inactive until USE_HSL is
// defined.
constexpr const char* kTexturedFragment =
    "\n#ifdef GL_ES\n varying mediump vec2 TextureCoordOut; varying mediump vec4 ColorOut; \n#else\n varying vec4 "
    "ColorOut; varying vec2 TextureCoordOut; \n#endif\n uniform vec4 u_color; \n#ifdef USE_HSL\n \n#ifdef "
    "USE_HSL_VARS\n \n#endif\n \n#endif\n void main(void) { vec4 outColor = texture2D(CC_Texture0, TextureCoordOut) "
    "* ColorOut * u_color; \n#ifdef USE_HSL\n \n#ifdef USE_HSL_CODE\n \n#endif\n \n#endif\n gl_FragColor = outColor; }";
// The same shader without a texture, for twins that were given none; it carries the same HSL
// markers.
constexpr const char* kColorFragment =
    "\n#ifdef GL_ES\n varying mediump vec4 ColorOut; \n#else\n varying vec4 ColorOut; \n#endif\n uniform vec4 "
    "u_color; \n#ifdef USE_HSL\n \n#ifdef USE_HSL_VARS\n \n#endif\n \n#endif\n void main(void) { vec4 outColor = "
    "ColorOut * u_color; \n#ifdef USE_HSL\n \n#ifdef USE_HSL_CODE\n \n#endif\n \n#endif\n gl_FragColor = outColor; }";

// The cached program of the key, or a new one built, linked and cached under it.
GLProgram* particleProgram(const std::string& key, bool textured, bool hsl) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    if (GLProgram* program = cache->getGLProgram(key)) return program;
    std::string fragment = textured ? kTexturedFragment : kColorFragment;
    // The inserted code lies within USE_HSL blocks, so the define has to be placed in front of the
    // source to switch it on.
    if (hsl) {
        InsertShaderCode(fragment, shaders::HSLFunctions(), kHslVarsMarker);
        InsertShaderCode(fragment, shaders::HSLCode(), kHslCodeMarker);
        fragment.insert(0, "\n#define USE_HSL 1\n");
    }
    GLProgram* program = GLProgram::createWithByteArrays(shaders::Shader3DParticle_vert, fragment.c_str());
    // A program that could not be built is not cached, so the next request for the key tries
    // again.
    if (program) cache->addGLProgram(program, key);
    return program;
}

}  // namespace

// --- base twin ---

Particle3DRenderProxy::~Particle3DRenderProxy() { dropRef(stateBlock); }

// Starts from a fresh block, which also ends any sharing with another twin. The defaults are
// blending on, no culling, and depth tested but not written.
bool Particle3DRenderProxy::init(Texture2DProxy*) {
    dropRef(stateBlock);
    stateBlock = new StateBlock();
    stateBlock->setCullFace(false);
    stateBlock->setCullFaceSide(GL_BACK);
    stateBlock->setDepthTest(true);
    stateBlock->setDepthWrite(false);
    stateBlock->setBlend(true);
    return true;
}

// Only stores the values; the entity twin's override also rebuilds its program.
void Particle3DRenderProxy::setHSL(bool enabled, std::int16_t h, std::int16_t s, std::int16_t l) {
    hslEnabled = enabled, hue = h, saturation = s, lightness = l;
}

// Afterwards both twins point to the same block, and a state change made through one shows in the
// other. Sharing with itself is skipped as there is nothing to change.
void Particle3DRenderProxy::shareStateBlockOf(const Particle3DRenderProxy& source) {
    if (&source == this) return;
    assignRetained(stateBlock, source.stateBlock);
}

// --- entity twin ---

PUParticle3DEntityRenderProxy::~PUParticle3DEntityRenderProxy() { dropRef(programState_); }

bool PUParticle3DEntityRenderProxy::init(Texture2DProxy* texture) {
    dropRef(stateBlock);
    stateBlock = new StateBlock();
    stateBlock->setBlend(true);
    // Must precede buildProgram, which picks the textured or the plain shader by whether this is
    // null.
    texture_ = texture;
    buildProgram();
    meshCommand_.setTransparent(true);
    meshCommand_.setSkipBatching(true);
    // Uses the twin's current switches, so depth settings made before init are carried into the
    // new block.
    applyDepthState();
    stateBlock->setCullFaceSide(GL_BACK);
    stateBlock->setCullFace(true);
    return true;
}

// Texture and HSL give four possible keys. The HSL amounts are not part of the key, since they are
// uniforms and do not change the shader source.
std::string PUParticle3DEntityRenderProxy::programKey() const {
    std::string key = texture_ ? program_key::k3DParticleTexture : program_key::k3DParticleColor;
    if (hslEnabled) key += "_HSL";
    return key;
}

void PUParticle3DEntityRenderProxy::buildProgram() {
    GLProgram* program = particleProgram(programKey(), texture_ != nullptr, hslEnabled);
    GLProgramState* state = GLProgramState::create(program);
    // Without a new state the twin keeps its previous one, if it had one.
    if (!state) return;
    assignRetained(programState_, state);
    bindParticle3DVertexAttributes(state);
    state->setUniformVec4("u_color", 1, 1, 1, 1);
    // Scales degrees and percentages to fractions: hue 180, saturation 50 and lightness -20 become
    // 0.5, 0.5 and -0.2.
    if (hslEnabled) state->setUniformVec3("u_hsl", hue / 360.0f, saturation / 100.0f, lightness / 100.0f);
}

// Rebuilds even when only the amounts change, because buildProgram is also what writes the u_hsl
// uniform.
void PUParticle3DEntityRenderProxy::setHSL(bool enabled, std::int16_t h, std::int16_t s, std::int16_t l) {
    Particle3DRenderProxy::setHSL(enabled, h, s, l);
    buildProgram();
}

void PUParticle3DEntityRenderProxy::applyDepthState() {
    if (!stateBlock) return;
    stateBlock->setDepthTest(depthTest);
    stateBlock->setDepthWrite(depthWrite);
}

// Reads the counts, blend factors and transform from the record; the record's handler has already
// copied the other draw settings into the twin's fields.
void PUParticle3DEntityRenderProxy::draw(const std::uint8_t* r) {
    using R = Particle3DDrawRecord;
    // Done ahead of the early returns, so the state block follows the record's depth switches even
    // if nothing is drawn.
    applyDepthState();
    const auto indexCount = readCommandField<std::uint32_t>(r, R::kIndexCount);
    if (indexCount == 0 || readCommandField<std::uint32_t>(r, R::kVertexCount) == 0) return;
    // Without buffers or a program there is nothing to draw with.
    if (!hasBuffers() || !programState_ || !stateBlock) return;
    stateBlock->setBlendFunc(
        {readCommandField<std::uint32_t>(r, R::kBlendSrc), readCommandField<std::uint32_t>(r, R::kBlendDst)});
    Particle3DMeshDraw d;
    // The texture is the one given to init; 0 stands for none, matching the untextured program.
    d.texture = texture_ ? texture_->getName() : 0;
    d.state = programState_;
    d.block = stateBlock;
    d.range = drawRange(indexCount);
    d.transform = readCommandField<Mat4>(r, R::kTransform);
    d.globalZ = globalZOrder;
    d.depth = depthKey;
    d.renderFlags = renderFlags;
    d.drawLate = drawLate;
    // The command is a member because the queues receive its address, so it has to outlive this
    // call.
    SubmitParticle3DMesh(meshCommand_, d);
}

// --- shared ---

void bindParticle3DVertexAttributes(GLProgramState* state) {
    // Vertices are 36 bytes apart, with position at 0, uv at 12 and colour at 20. The pointer
    // arguments are such byte offsets into the bound vertex buffer, so they must follow any change
    // to Particle3DVertex.
    constexpr GLsizei stride = sizeof(Particle3DVertex);
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Particle3DVertex, position)));
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Particle3DVertex, uv)));
    state->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Particle3DVertex, color)));
}

void SubmitParticle3DMesh(MeshCommand& command, const Particle3DMeshDraw& d) {
    PostProcessRouting* routing = PostProcessRouting::get();
    // Without flags or without routing no pass counts as enabled, and the command takes the
    // ordinary path. This also guards the later uses of routing, which need a bit set here.
    const std::uint8_t enabled = (d.renderFlags && routing) ? routing->enabledFlags() : 0;
    const dmath::Mat4 transform = toDirectorMatrix(d.transform);
    // The mesh must ask for refraction and the pass must be enabled. If the pass is off, the mesh
    // is drawn normally instead; if it is on, the return below also leaves out bloom and the
    // overlay choice.
    if ((d.renderFlags & PostProcessRouting::kRefractionBit) && (enabled & PostProcessRouting::kRefractionBit)) {
        // Drawn by the refraction pass alone; with no pass in its slot, not at all.
        command.init(d.globalZ, d.texture, d.state, d.block, d.range, transform, RenderCommand::kFlag3D);
        command.setDepth(d.depth);
        routing->addCommand(PostProcessRouting::kRefractionSlot, &command);
        return;
    }
    command.init(d.globalZ, d.texture, d.state, d.block, d.range, transform,
                 d.drawLate ? RenderCommand::kFlagOverlay : RenderCommand::kFlag3D);
    // Set after init and before queueing, so the command already carries its order key when it is
    // added.
    command.setDepth(d.depth);
    RenderQueues::getInstance()->addCommand(&command);
    // Bloom comes on top of the normal draw: the same command is added to the bloom slot as well
    // as the main queue.
    if ((d.renderFlags & PostProcessRouting::kBloomBit) && (enabled & PostProcessRouting::kBloomBit))
        routing->addCommand(PostProcessRouting::kBloomSlot, &command);
}

}  // namespace engine
