/*
 * Render-thread half of the sky, which owns the GL buffers, the shader state and the bound
 * texture. A draw record reaches draw(), which queues a command; onDraw() later runs it, drawing
 * the cube at the far plane and putting the GL state back. init() must come first, and
 * bindTexture() must follow initShader(), which clears the texture and sets the mode that decides
 * the uniform's name. The procedural panorama is painted here as well.
 */
#include "engine/3d/SkyboxProxy.h"

#include <cstring>
#include <vector>

#include "engine/2d/CameraRecords.h"
#include "engine/3d/ProceduralSky.h"
#include "engine/3d/SkyboxRecords.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

// Only the cube program is cached under this key; the radiance variant is built anew on each call
// of programFor().
constexpr const char* kCubeProgramKey = "Shader3DSkybox";
constexpr const char* kRadianceDefines = "USE_SOURCE_DUAL_PARABOLOID_ARRAY;";

// The cube lies on the far plane: its positions are the clip coordinates; the camera's
// rotation turns them into the direction looked along.
constexpr const char* kSkyboxVertex = R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;
varying vec3 v_reflect;
void main() {
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.x, a_position.y, 1.0, 1.0);
}
)";

// The radiance map stacks two paraboloid images, split by the sign of z. Direction (0, 0, 1)
// samples (0.5, 0.25), the middle of the first half; (0, 0, -1) gives the same point and is then
// mirrored to (0.5, 0.75), the middle of the second.
constexpr const char* kSkyboxFragment = R"(
#ifdef USE_SOURCE_DUAL_PARABOLOID_ARRAY
uniform sampler2D u_panorama;
#else
uniform samplerCube u_Env;
#endif
uniform vec4 u_color;
varying vec3 v_reflect;
void main() {
#ifdef USE_SOURCE_DUAL_PARABOLOID_ARRAY
    vec3 n = normalize(v_reflect);
    n.xy /= 1.0 + abs(n.z);
    vec2 uv = vec2(n.x * 0.5 + 0.5, n.y * 0.25 + 0.25);
    if (n.z < 0.0) uv.y = 1.0 - uv.y;
    gl_FragColor = texture2D(u_panorama, uv) * u_color;
#else
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
#endif
}
)";

// Corners 0 to 3 have z = 1 and 4 to 7 have z = -1. The vertex shader drops z from the clip
// position, so both of these faces cover the whole screen and the four sides shrink to lines. On
// screen triangles 4 5 6 and 4 6 7 run counter-clockwise and the z = 1 face clockwise, so
// back-face culling keeps the z = -1 face, which lies along the camera's forward axis. Changing
// the winding would show the sky behind the camera.
constexpr float kCorners[24] = {1, -1, 1, 1, 1, 1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1};
constexpr std::uint8_t kIndices[36] = {2, 1, 0, 3, 2, 0, 1, 5, 4, 1, 4, 0, 4, 5, 6, 4, 6, 7,
                                       7, 6, 2, 7, 2, 3, 2, 6, 5, 2, 5, 1, 3, 0, 4, 3, 4, 7};

std::uint32_t RCMD_SkyboxDraw_impl(const std::uint8_t* record) {
    using R = SkyboxDrawRecord;
    if (auto* twin = readCommandField<SkyboxProxy*>(record, R::kProxy)) {
        dmath::Mat4 modelView;
        // Copied bytewise, so the matrix needs no particular alignment within the record.
        std::memcpy(modelView.m.data(), record + R::kModelView, sizeof(float) * 16);
        const Color3B colour{record[R::kColor], record[R::kColor + 1], record[R::kColor + 2]};
        twin->draw(readCommandField<float>(record, R::kGlobalZ), modelView, readCommandField<std::uint32_t>(record, R::kFlags),
                   colour, record[R::kDepthTest] != 0);
    }
    return SkyboxDrawRecord::kSize;
}

void setTextureParameters(Texture2DProxy* texture, GLenum minFilter) {
    TexParams params{minFilter, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    texture->setTexParameters(params);
}

}  // namespace

void installSkyboxCommandHandler() { installCommandHandler(SkyboxDrawRecord::kId, &RCMD_SkyboxDraw_impl); }

// Makes GL calls, so it has to run on the render thread. Names still 0 are skipped, which covers a
// twin whose init() never ran.
SkyboxProxy::~SkyboxProxy() {
    replaceTexture(nullptr);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (vao_) {
        GL::bindVAO(0);
        glDeleteVertexArrays(1, &vao_);
    }
}

void SkyboxProxy::init() {
    initShader(kCubeMode);
    initBuffers();
    checkGLErrorInDebug("engine/3d/SkyboxProxy", "SkyboxProxy::init", __LINE__);
    command_.set3D(true);
    command_.setTransparent(false);
    // Matches the node's initial state, with the depth test off.
    command_.setDepth(0);
}

GLProgram* SkyboxProxy::programFor(std::uint8_t mode) {
    if (mode == kRadianceMode) return GLProgram::createWithByteArrays(kSkyboxVertex, kSkyboxFragment, kRadianceDefines);
    GLProgramCache* cache = GLProgramCache::getInstance();
    if (GLProgram* program = cache->getGLProgram(kCubeProgramKey)) return program;
    GLProgram* program = GLProgram::createWithByteArrays(kSkyboxVertex, kSkyboxFragment);
    // A failed build is not cached, so the next call tries again.
    if (program) cache->addGLProgram(program, kCubeProgramKey);
    return program;
}

bool SkyboxProxy::initShader(std::uint8_t mode) {
    // State and texture go before the new program is built. On failure nothing is left to draw
    // with, onDraw() returns at once, and mode_ keeps its old value.
    setGLProgramState(nullptr);
    replaceTexture(nullptr);
    GLProgram* program = programFor(mode);
    if (!program) return false;
    GLProgramState* state = GLProgramState::create(program);
    if (!state) return false;
    // Tightly packed positions: 3 floats make a stride of 12 bytes, starting at the beginning of
    // the vertex buffer.
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    setGLProgramState(state);
    mode_ = mode;
    return true;
}

void SkyboxProxy::replaceTexture(Texture2DProxy* texture) {
    // Retaining first keeps the texture alive when the same one is passed again.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void SkyboxProxy::bindTexture(Texture2DProxy* texture) {
    replaceTexture(texture);
    if (GLProgramState* state = getGLProgramState())
        state->setUniformTexture(mode_ == kRadianceMode ? "u_panorama" : "u_Env", texture);
}

void SkyboxProxy::initBuffers() {
    if (Configuration::getInstance()->supportsVAO()) {
        glGenVertexArrays(1, &vao_);
        GL::bindVAO(vao_);
    }
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kIndices, kIndices, GL_STATIC_DRAW);
    if (vao_) {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        // The vertex array is unbound before the buffers. It records the index buffer binding, so
        // clearing that binding while it was still bound would leave it without indices.
        GL::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SkyboxProxy::bindGeometry() {
    if (vao_) {
        GL::bindVAO(vao_);
        return;
    }
    // Without vertex arrays the buffers and the attribute layout have to be set up for each draw.
    // Position is taken to be attribute 0, as in initBuffers().
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    GL::enableVertexAttribs(1u << 0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
}

void SkyboxProxy::draw(float globalZ, const dmath::Mat4& modelView, std::uint32_t, Color3B colour, bool depthTest) {
    command_.init(globalZ);
    // The command runs after this call has returned, so the arguments are captured by value. The
    // queue gets the address of a member, so the twin must live until the command has run.
    command_.func = [this, modelView, colour, depthTest] { onDraw(modelView, colour, depthTest); };
    RenderQueues::getInstance()->addCommand(&command_);
}

void SkyboxProxy::onDraw(const dmath::Mat4& modelView, Color3B colour, bool depthTest) {
    GLProgramState* state = getGLProgramState();
    if (!state) return;
    // Sampled with plain linear filtering while the sky itself is drawn; the filter is set again
    // after the draw.
    if (texture_) setTextureParameters(texture_, GL_LINEAR);
    dmath::Mat4 rotation = renderCameraState().world;
    // Clears the translation column. The shader multiplies with w = 1, so the camera's position
    // would otherwise shift the look direction and the sky would slide as the camera moves.
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
    state->setUniformMat4("u_cameraRot", rotation.m.data());
    state->setUniformVec4("u_color", colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    state->apply(modelView);

    StateBlock& gl = *StateBlock::_glState;
    // Saved here and restored after the draw, so that later commands find the state they expect.
    const bool depth = gl.depthTest, cull = gl.cullFace, blend = gl.blend;
    const GLenum depthFunction = gl.depthFunction, cullSide = gl.cullFaceSide;
    applyGLDepthTest(depthTest);
    // The sky's depth is exactly 1, the usual cleared depth, so a strict less-than test would
    // reject it where nothing has been drawn.
    if (depthTest) applyGLDepthFunction(GL_LEQUAL);
    applyGLCullFace(true);
    if (cullSide != GL_BACK) glCullFace(GL_BACK);
    applyGLBlend(false);

    bindGeometry();
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);
    if (vao_) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    Renderer::getInstance()->addDrawStats(1, 8);

    applyGLDepthTest(depth);
    applyGLDepthFunction(depthFunction);
    applyGLCullFace(cull);
    // The side was changed by a direct GL call that left the state block alone, so it is set back
    // the same way.
    if (cullSide != GL_BACK) glCullFace(cullSide);
    applyGLBlend(blend);
    // With more than one level the mipmap filter returns, so that others sampling the texture can
    // reach its smaller levels.
    if (texture_) setTextureParameters(texture_, levels_ > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    checkGLErrorInDebug("engine/3d/SkyboxProxy", "SkyboxProxy::onDraw", __LINE__);
}

// Paints an image half as high as wide, so width 512 gives 512 by 256. The checks run in order:
// without a destination nothing is painted, and without a painted image nothing is uploaded.
bool SkyboxProxy::genProceduralSkyTex(Texture2DProxy* destination, int width, const ProceduralSkyParams& params) {
    std::vector<std::uint8_t> rgba;
    const bool ok = destination && paintProceduralSky(width, params, rgba) &&
                    destination->initWithData(rgba.data(), rgba.size(), PixelFormat::RGBA8888, width, width / 2,
                                              {static_cast<float>(width), static_cast<float>(width / 2)});
    if (!ok) logError("SkyboxProxy genProceduralSkyTex failed!");
    return ok;
}

}  // namespace engine
