/*
 * Draws one post-processing effect, or the whole chain of them, with direct GL calls. init() makes
 * the quad, the targets and the linked programs, and must have returned true before run() is
 * called. A frame starts in the scene's target, and each pass then samples the colour texture of
 * an earlier target while drawing into another, until present() or a blended draw reaches the
 * window. The passes share the half_ and full_ targets, so their order decides what those hold.
 * They also share GL state: a pass that turns on blending, depth testing or a sampler turns it off
 * again for the next. A current GL context is needed throughout, including in the destructor.
 */
#include "bench/spritex/HandWrittenEffects.h"

#include <string>

#include "bench/spritex/PostProcessScene.h"
#include "engine/renderer/GlobalEffectParams.h"
#include "spritex/PostProcess.h"
#include "spritex/PostProcessShaders.h"

namespace engine::post_process_bench {

namespace {

// The macros let shaders written with attribute and varying compile as version 330. GLSL wants
// #version ahead of everything else, so program() puts the prefix before the defines and the
// source.
constexpr const char* kVertexPrefix = "#version 330\n#define attribute in\n#define varying out\n";
constexpr const char* kFragmentPrefix = "#version 330\n#define varying in\n#define texture2D texture\n"
                                        "#define gl_FragColor out_FragColor\nout vec4 out_FragColor;\n"
                                        "uniform sampler2D CC_Texture0;\n";
constexpr const char* kQuadVertex = "attribute vec4 a_position;\nattribute vec2 a_texCoord;\n"
                                    "varying vec2 TextureCoordOut;\n"
                                    "void main() { gl_Position = a_position; TextureCoordOut = a_texCoord; }\n";
// A name's position here is its texture unit: program() stores that number in the sampler, and
// draw() binds its textures in the same order.
constexpr const char* kSamplers[] = {"CC_Texture0", "u_depthTex", "u_shareTex"};

// Compile errors are not reported here; a shader that failed makes the link fail, and program()
// then returns 0.
GLuint compile(GLenum type, const std::string& text) {
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// glUniform writes to the program in use, not to the one passed in, so glUseProgram(program) must
// come first. A name the program lacks gives location -1, which GL ignores.
void uniform(GLuint program, const char* name, float x) { glUniform1f(glGetUniformLocation(program, name), x); }
void uniform(GLuint program, const char* name, float x, float y) {
    glUniform2f(glGetUniformLocation(program, name), x, y);
}

// u_depthToZ of a perspective camera, as the effects set it.
void depthToZ(GLuint program, const float projection[16]) {
    // With a perspective matrix the view distance is m[14] / (m[10] + depth), depth running from
    // -1 to 1. For near 10 and far 1000, m[10] is about -1.0202 and m[14] about -20.202, so -1
    // gives 10 and 1 gives 1000.
    glUniform4f(glGetUniformLocation(program, "u_depthToZ"), projection[14], 0.0f, projection[10], 1.0f);
}

// Transparent black, depth 1, stencil 0, as the chain clears its targets.
void clearTarget(GLbitfield mask) {
    // glClear obeys the depth mask, so with writes left off from an earlier pass the old depth
    // would survive. The viewport does not limit the clear: the whole target is filled.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClearStencil(0);
    glClear(mask);
    glDepthMask(GL_FALSE);
}

// Leaves `program` in use. The quality has to match the DOF_QUALITY define the program was built
// with, since it selects both the weights and the divisor of the radii.
void dofUniforms(GLuint program, int quality, const float projection[16]) {
    const DofParams& dof = globalEffectParamsRT().dof;
    const std::vector<float>& weights = DofEffect::weights(quality);
    glUseProgram(program);
    glUniform1fv(glGetUniformLocation(program, "u_weights"), static_cast<GLsizei>(weights.size()), weights.data());
    uniform(program, "u_dofFarBegin", dof.farBegin);
    // The far range extends away from the camera and the near one towards it, hence the plus here
    // and the minus for u_dofNearEnd.
    uniform(program, "u_dofFarEnd", dof.farBegin + dof.farRange);
    uniform(program, "u_dofNearBegin", dof.nearBegin);
    uniform(program, "u_dofNearEnd", dof.nearBegin - dof.nearRange);
    const float k = quality == 2 ? 20.0f : 4.0f;
    // The radius goes in squared and divided: a radius of 4 becomes 16 / 20 = 0.8 at quality 2 and
    // 16 / 4 = 4 otherwise.
    uniform(program, "u_dofFarRadius", dof.farRadius * dof.farRadius / k);
    uniform(program, "u_dofNearRadius", dof.nearRadius * dof.nearRadius / k);
    depthToZ(program, projection);
}

}  // namespace

// Works after a failed init() too: names never generated are still 0, and GL ignores 0 in these
// delete calls.
HandWrittenEffects::~HandWrittenEffects() {
    for (GLuint program : programs_) glDeleteProgram(program);
    for (const auto& t : targets_) {
        glDeleteFramebuffers(1, &t->frameBuffer);
        glDeleteTextures(1, &t->colour);
        // `depth` names a texture or a renderbuffer, which are separate name spaces in GL, so the
        // flag must pick the matching delete. A target without depth has 0 here.
        if (t->depthTexture)
            glDeleteTextures(1, &t->depth);
        else
            glDeleteRenderbuffers(1, &t->depth);
    }
    glDeleteFramebuffers(1, &sceneSamples_);
    glDeleteTextures(1, &sceneSamplesColour_);
    glDeleteRenderbuffers(1, &sceneSamplesDepth_);
    glDeleteSamplers(1, &nearest_);
    glDeleteBuffers(2, buffers_);
    glDeleteVertexArrays(1, &vao_);
}

// Returns null when the framebuffer is incomplete, but the Target is already in targets_ and is
// still freed by the destructor. The returned pointer stays valid as the vector grows, because
// each Target is allocated on its own. The new framebuffer is left bound.
HandWrittenEffects::Target* HandWrittenEffects::target(int width, int height, Depth depth, GLint colourFormat) {
    targets_.push_back(std::make_unique<Target>());
    Target& t = *targets_.back();
    t.width = width, t.height = height;
    glGenTextures(1, &t.colour);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    // GL_R32F is the one format given single-channel float data and point sampling; any other is
    // treated as RGBA bytes with linear filtering.
    const bool shares = colourFormat == GL_R32F;
    glTexImage2D(GL_TEXTURE_2D, 0, colourFormat, width, height, 0, shares ? GL_RED : GL_RGBA,
                 shares ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = shares ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Blur taps that fall outside the picture then repeat its edge instead of wrapping round to
    // the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    if (depth == kDepthTexture) {
        t.depthTexture = true;
        glGenTextures(1, &t.depth);
        glBindTexture(GL_TEXTURE_2D, t.depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                     nullptr);
        // The default minifying filter expects mipmaps, and this texture has one level, so without
        // these lines sampling it would not give its depths.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    } else if (depth == kDepthRenderbuffer) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // The same format as the depth textures and the multisampled depth: GL refuses to blit
        // depth between framebuffers whose depth formats differ.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? &t : nullptr;
}

// `defines` is a list separated by semicolons, and a null `vertex` means the plain quad shader. On
// success the program is left in use; on a failed link the result is 0.
GLuint HandWrittenEffects::program(const char* fragment, const char* defines, const char* vertex) {
    std::string defineLines;
    // "DOF_QUALITY_LOW;DOF_FAR_BLUR;" gives two #define lines, the final semicolon leaving nothing
    // to read. Without a final semicolon `end` is npos and the last name is taken whole. An empty
    // item, as in ";;", would produce a #define with no name.
    for (std::string rest = defines; !rest.empty();) {
        const std::size_t end = rest.find(';');
        defineLines += "#define " + rest.substr(0, end) + "\n";
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
    }
    const GLuint p = glCreateProgram();
    const GLuint shaders[2] = {compile(GL_VERTEX_SHADER, kVertexPrefix + std::string(vertex ? vertex : kQuadVertex)),
                               compile(GL_FRAGMENT_SHADER, kFragmentPrefix + defineLines + fragment)};
    for (GLuint shader : shaders) {
        glAttachShader(p, shader);
        // An attached shader is only marked here and goes away together with its program.
        glDeleteShader(shader);
    }
    // Attribute locations take effect at linking, so they are set before it; 0 and 1 are the ones
    // init() enables in the vertex array.
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, "a_texCoord");
    glLinkProgram(p);
    // Recorded before the link is checked, so that a program that failed is deleted as well.
    programs_.push_back(p);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) return 0;
    glUseProgram(p);
    for (GLint unit = 0; unit < 3; ++unit) glUniform1i(glGetUniformLocation(p, kSamplers[unit]), unit);
    return p;
}

bool HandWrittenEffects::makeSceneSamples() {
    glGenFramebuffers(1, &sceneSamples_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneSamples_);
    glGenTextures(1, &sceneSamplesColour_);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, sceneSamplesColour_);
    // The colour is a texture so that samples_ can read single samples. Beside a renderbuffer GL
    // asks for fixed sample locations (the GL_TRUE) and the same sample count in both, or the
    // framebuffer is incomplete.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA, kWidth, kHeight, GL_TRUE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, sceneSamplesColour_, 0);
    glGenRenderbuffers(1, &sceneSamplesDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneSamplesDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneSamplesDepth_);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Builds the programs and sets their constant uniforms once, so later changes to the global fog
// and depth of field parameters do not reach them. kind_ must be set already. The first program
// that fails ends it with false, even one this kind would not draw with.
bool HandWrittenEffects::makePrograms(const float projection[16], const BloomKernel& kernel) {
    namespace shaders = post_process_shaders;
    if (!(copy_ = program(shaders::kCopyFragment, "")) || !(invert_ = program(kInvertFragment, "")) ||
        !(samples_ = program(shaders::kSamplesCopyFragment, "")) || !(fog_ = program(shaders::kFogFragment, "")) ||
        !(radial_ = program(shaders::kRadialBlurFragment, "")) ||
        !(fxaa_ = program(shaders::kFxaaFragment, "FXAA_TEXEL_GRID", shaders::kFxaaVertex)))
        return false;
    glUseProgram(samples_);
    // program() gives out units 0 to 2, so the multisampled scene takes unit 3, where run() binds
    // it.
    glUniform1i(glGetUniformLocation(samples_, "u_samples"), 3);
    glUseProgram(fog_);
    const FogParams& fog = globalEffectParamsRT().fog;
    glUniform3f(glGetUniformLocation(fog_, "u_fogColor"), fog.colour[0], fog.colour[1], fog.colour[2]);
    uniform(fog_, "u_fogStart", fog.start);
    uniform(fog_, "u_fogEnd", fog.end);
    uniform(fog_, "u_fogDensity", fog.density);
    depthToZ(fog_, projection);
    glUseProgram(radial_);
    // These values repeat the arguments the benchmark passes to enableRadialBlurNow; if they
    // differ, the two frames no longer match.
    uniform(radial_, "u_sampleDist", 2);
    uniform(radial_, "u_sampleStrength", 20);
    uniform(radial_, "u_center", 0.5f, 0.5f);
    glUseProgram(fxaa_);
    uniform(fxaa_, "u_rtSize", kWidth, kHeight);
    glUniform1i(glGetUniformLocation(fxaa_, "u_searchSteps"), 5);
    if (kind_ == HandWritten::Bloom || kind_ == HandWritten::WholeChain) {
        const std::vector<Bloom::Tap> taps = Bloom::computeBlurWeights(kernel.taps, kernel.spread);
        bloomAmount_ = kernel.amount;
        // Each direction is a program of its own, its step generated into the source: the vertical
        // one has no x step, the horizontal one no y step.
        if (!(bloomV_ = program(Bloom::blurFragment(taps, 0.0f, kernel.texelY).c_str(), "")) ||
            !(bloomH_ = program(Bloom::blurFragment(taps, kernel.texelX, 0.0f).c_str(), "")))
            return false;
    }
    const bool high = kind_ == HandWritten::DepthOfFieldHigh;
    const std::string dof = kind_ == HandWritten::WholeChain ? "DOF_QUALITY_LOW;DOF_FAR_BLUR;"
                            : high                           ? "DOF_QUALITY_HIGH;DOF_FAR_BLUR;DOF_NEAR_BLUR;"
                                                             : "DOF_QUALITY_LOW;DOF_FAR_BLUR;DOF_NEAR_BLUR;";
    // `dof` ends in a semicolon so that the name appended here becomes a define of its own. High
    // quality needs two programs from one source: this one reads the shares, and dofShares_ writes
    // them.
    if (!(dof_ = program(shaders::kDofFragment, (dof + (high ? "DOF_SHARE_TEX" : "")).c_str()))) return false;
    dofUniforms(dof_, high ? 2 : 0, projection);
    if (high) {
        if (!(dofShares_ = program(shaders::kDofFragment, (dof + "DOF_SHARE_PASS").c_str()))) return false;
        dofUniforms(dofShares_, 2, projection);
    }
    return true;
}

bool HandWrittenEffects::init(HandWritten kind, GLuint window, const float projection[16], const BloomKernel& kernel) {
    kind_ = kind, window_ = window;
    // The engine's screen quad: its corners, texture coordinates and triangles.
    const float vertices[] = {-1, 1, 0, 0, 1, -1, -1, 0, 0, 0, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0};
    // The corners are top left, bottom left, top right, bottom right, so both triangles run
    // counter-clockwise and share the diagonal from bottom left to top right.
    const GLushort indices[] = {0, 1, 2, 2, 1, 3};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(2, buffers_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    // The element buffer binding is stored in the bound vertex array, which is why run() needs to
    // bind only vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // A vertex is five floats, 20 bytes: the position in the first 12, the texture coordinates
    // from byte 12 on.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    // A sampler bound to a unit overrides the filters of the texture there, so one colour texture
    // can be read point-sampled in one pass and linearly in another.
    glGenSamplers(1, &nearest_);
    glSamplerParameteri(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The effects that read no depth take a 4x multisampled scene, resolved into the picture.
    const bool depth = kind == HandWritten::Fog || kind == HandWritten::DepthOfFieldLow ||
                       kind == HandWritten::DepthOfFieldHigh || kind == HandWritten::WholeChain;
    bool ok = (scene_ = target(kWidth, kHeight, depth ? kDepthTexture : kNoDepth)) != nullptr;
    // sceneSamples_ stays 0 for the kinds that read depth, and the drawing code tests it to learn
    // which sort of scene it has. After a first failure the && chain makes nothing more.
    ok = ok && (depth || makeSceneSamples());
    for (Target*& half : half_) ok = ok && (half = target(kWidth / 2, kHeight / 2, kDepthRenderbuffer));
    for (Target*& full : full_) ok = ok && (full = target(kWidth, kHeight, kDepthRenderbuffer));
    // shares_ stays null for the other kinds, which is how depthOfField() knows to leave out the
    // shares pass.
    ok = ok && (kind != HandWritten::DepthOfFieldHigh || (shares_ = target(kWidth, kHeight, kNoDepth, GL_R32F)));
    ok = ok && makePrograms(projection, kernel);
    glBindFramebuffer(GL_FRAMEBUFFER, window_);
    return ok;
}

// The scene's target cleared, its depth writes then off as the chain leaves them, the scene
// drawn; a multisampled scene is resolved unless the bloom reads its samples.
void HandWrittenEffects::drawScene() const {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneSamples_ ? sceneSamples_ : scene_->frameBuffer);
    glViewport(0, 0, kWidth, kHeight);
    clearTarget(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The qualification matters: a plain drawScene() would call this member again without end.
    post_process_bench::drawScene();
    // For the bloom alone scene_'s colour is therefore never filled; run() copies from
    // sceneSamplesColour_ instead.
    if (sceneSamples_ && kind_ != HandWritten::Bloom)
        blit(sceneSamples_, scene_->frameBuffer, GL_COLOR_BUFFER_BIT, kWidth, kHeight, kWidth, kHeight);
}

// The textures on units 0, 1, ...; null `to` is the window.
void HandWrittenEffects::draw(GLuint program, const Target* to, std::vector<GLuint> textures) const {
    // Expects vao_ bound and blending, colour mask and samplers already set by the caller. Units
    // beyond the list keep what an earlier pass bound there, and a texture of 0 empties its unit.
    glBindFramebuffer(GL_FRAMEBUFFER, to ? to->frameBuffer : window_);
    glViewport(0, 0, to ? to->width : kWidth, to ? to->height : kHeight);
    glUseProgram(program);
    for (std::size_t unit = 0; unit < textures.size(); ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    glActiveTexture(GL_TEXTURE0);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}

void HandWrittenEffects::present(GLuint program, std::vector<GLuint> textures) const {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    draw(program, nullptr, std::move(textures));
    // The colour mask also applies to glClear, so with alpha still masked the next frame's targets
    // would keep their old alpha.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Leaves `to` bound.
void HandWrittenEffects::blit(GLuint from, GLuint to, GLbitfield mask, int fromWidth, int fromHeight, int toWidth,
                              int toHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // Depth can only be blitted with GL_NEAREST, and a multisampled source only between rectangles
    // of equal size, which is why bloomMask() resolves before it shrinks.
    glBlitFramebuffer(0, 0, fromWidth, fromHeight, 0, 0, toWidth, toHeight, mask, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, to);
}

// The glowing square into a half-size target under the scene's depth (a multisampled depth
// goes through a full-size target first), blurred vertically then horizontally.
void HandWrittenEffects::bloomMask() const {
    const Target* content = half_[0];
    glBindFramebuffer(GL_FRAMEBUFFER, content->frameBuffer);
    glViewport(0, 0, content->width, content->height);
    clearTarget(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLuint depth = scene_->frameBuffer;
    if (sceneSamples_) {
        blit(sceneSamples_, full_[0]->frameBuffer, GL_DEPTH_BUFFER_BIT, kWidth, kHeight, kWidth, kHeight);
        depth = full_[0]->frameBuffer;
    }
    // Replaces the depth just cleared with the scene's, so the depth test cuts away the parts of
    // the square that the scene hides.
    blit(depth, content->frameBuffer, GL_DEPTH_BUFFER_BIT, kWidth, kHeight, content->width, content->height);
    glEnable(GL_DEPTH_TEST);
    drawSquare();
    glDisable(GL_DEPTH_TEST);
    // Each blur writes to a target other than the one it reads, as GL leaves sampling the texture
    // being drawn to undefined. The result for bloomOverScene() ends in half_[2].
    draw(bloomV_, half_[1], {content->colour});
    draw(bloomH_, half_[2], {half_[1]->colour});
}

// The blurred glow added to the scene by the amount.
void HandWrittenEffects::bloomOverScene() const {
    glEnable(GL_BLEND);
    // The glow is scaled by the constant alpha and added: with an amount of 0.5, a glow of 0.4
    // over 0.3 gives 0.4 * 0.5 + 0.3 = 0.5.
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE);
    glBlendColor(bloomAmount_, bloomAmount_, bloomAmount_, bloomAmount_);
    draw(copy_, kind_ == HandWritten::Bloom ? nullptr : scene_, {half_[2]->colour});
    glDisable(GL_BLEND);
}

// The two half-size blurs (the first reading the picture point-sampled), composited over it.
void HandWrittenEffects::depthOfField(const Target* source) const {
    // The shares have to be drawn first, because the first blur reads them from unit 2.
    if (shares_) draw(dofShares_, shares_, {source->colour, scene_->depth});
    glUseProgram(dof_);
    // The direction is the only uniform that changes within a frame: one program blurs along x,
    // then along y.
    uniform(dof_, "u_dofDir", 1, 0);
    glBindSampler(0, nearest_);
    draw(dof_, half_[0], {source->colour, scene_->depth, shares_ ? shares_->colour : 0});
    glBindSampler(0, 0);
    glUseProgram(dof_);
    uniform(dof_, "u_dofDir", 0, 1);
    // Only unit 0 is replaced; the scene's depth and the shares are still bound on units 1 and 2
    // from the pass before.
    draw(dof_, half_[1], {half_[0]->colour});
    glEnable(GL_BLEND);
    // A blur with alpha 0.25 gives a quarter blur and three quarters picture, while the target's
    // own alpha is kept. Drawing into `source` is possible here because this pass reads only
    // half_[1].
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    draw(copy_, source, {half_[1]->colour});
    glDisable(GL_BLEND);
}

// Refraction: the picture blitted under the refracting square, whose draw tests a cleared depth
// in a target of the chain's; null `to` is the window.
void HandWrittenEffects::refract(const Target* background, const Target* to) const {
    if (to) {
        // The viewport is not set on this path: the pass before must have drawn at full size, or
        // the square would land in the wrong place. The colour needs no clear, since the blit
        // covers it all.
        glBindFramebuffer(GL_FRAMEBUFFER, to->frameBuffer);
        clearTarget(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    if (to)
        blit(background->frameBuffer, to->frameBuffer, GL_COLOR_BUFFER_BIT, kWidth, kHeight, kWidth, kHeight);
    else
        present(copy_, {background->colour});
    glEnable(GL_DEPTH_TEST);
    drawSquare();
    glDisable(GL_DEPTH_TEST);
}

void HandWrittenEffects::run() const {
    // Bound once for the frame. draw() relies on it, so drawScene() and drawSquare() must leave it
    // bound.
    glBindVertexArray(vao_);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    drawScene();
    switch (kind_) {
        case HandWritten::Invert:
            present(invert_, {scene_->colour});
            break;
        case HandWritten::Fog:
            present(fog_, {scene_->colour, scene_->depth});
            break;
        case HandWritten::RadialBlur:
            present(radial_, {scene_->colour});
            break;
        case HandWritten::Fxaa:
            present(fxaa_, {scene_->colour});
            break;
        case HandWritten::DepthOfFieldLow:
        case HandWritten::DepthOfFieldHigh:
            depthOfField(scene_);
            // Shown at its own size: point-sampled.
            glBindSampler(0, nearest_);
            present(copy_, {scene_->colour});
            glBindSampler(0, 0);
            break;
        case HandWritten::Bloom:
            // The last effect copies the scene straight from its samples, then adds the glow.
            bloomMask();
            // draw() binds only GL_TEXTURE_2D textures, so the multisampled one is bound by hand,
            // and unit 0 is made active again afterwards.
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, sceneSamplesColour_);
            glActiveTexture(GL_TEXTURE0);
            present(samples_, {});
            bloomOverScene();
            break;
        case HandWritten::Refraction:
            refract(scene_, nullptr);
            break;
        // The picture goes from scene_ through the fog into full_[0], is blurred there in place,
        // passes to full_[1] and returns to full_[0] for the refraction. Depth of field overwrites
        // half_[0] and half_[1], so the bloom must be finished first; it still takes its depth
        // from scene_, as the fog pass writes colour only.
        case HandWritten::WholeChain:
            bloomMask();
            bloomOverScene();
            draw(fog_, full_[0], {scene_->colour, scene_->depth});
            depthOfField(full_[0]);
            draw(radial_, full_[1], {full_[0]->colour});
            refract(full_[1], full_[0]);
            present(fxaa_, {full_[0]->colour});
            break;
    }
    glBindVertexArray(0);
}

}  // namespace engine::post_process_bench
