#pragma once
// The post-processing effects' work written by hand in raw GL, the benchmark's same-work anchors:
// the effects' own kernels (their fragment programs, uniforms and taps), the same passes into
// targets of the same sizes and formats, with the same filters and blends; programs, uniforms,
// targets and the quad are made once, and a frame only binds and draws.
#include <memory>
#include <vector>

#include "engine/renderer/GLHeaders.h"

namespace engine::post_process_bench {

// Each alone as the last effect, except the whole chain (bloom, fog, depth of field at low
// quality with the far blur, radial blur, refraction, FXAA). Depth of field alone blurs far
// and near.
enum class HandWritten {
    Invert,
    Fog,
    RadialBlur,
    Fxaa,
    DepthOfFieldLow,
    DepthOfFieldHigh,
    Bloom,
    Refraction,
    WholeChain
};

// The bloom's blur, as the enabled bloom computed it.
struct BloomKernel {
    int taps = 0;
    float spread = 0, texelX = 0, texelY = 0, amount = 0;
};

class HandWrittenEffects {
public:
    ~HandWrittenEffects();
    // False when a program or a target cannot be made. The projection turns depths into
    // distances as the camera's does.
    bool init(HandWritten kind, GLuint window, const float projection[16], const BloomKernel& bloom);
    // One frame into the window.
    void run() const;

private:
    struct Target {
        GLuint frameBuffer = 0, colour = 0, depth = 0;
        bool depthTexture = false;
        int width = 0, height = 0;
    };
    enum Depth { kNoDepth, kDepthTexture, kDepthRenderbuffer };

    Target* target(int width, int height, Depth depth, GLint colourFormat = GL_RGBA8);
    GLuint program(const char* fragment, const char* defines, const char* vertex = nullptr);
    bool makeSceneSamples();
    bool makePrograms(const float projection[16], const BloomKernel& bloom);
    void drawScene() const;
    void draw(GLuint program, const Target* to, std::vector<GLuint> textures) const;
    // The last pass: the picture drawn into the window as its clear of opaque black left it (the
    // premultiplied picture over it is the picture's colours with alpha 1: the window's alpha stays).
    void present(GLuint program, std::vector<GLuint> textures) const;
    void blit(GLuint from, GLuint to, GLbitfield mask, int fromWidth, int fromHeight, int toWidth,
              int toHeight) const;
    void bloomMask() const;
    void bloomOverScene() const;
    void depthOfField(const Target* source) const;
    void refract(const Target* background, const Target* to) const;

    HandWritten kind_ = HandWritten::Fxaa;
    GLuint window_ = 0;
    GLuint vao_ = 0, buffers_[2] = {}, nearest_ = 0;
    std::vector<GLuint> programs_;
    std::vector<std::unique_ptr<Target>> targets_;
    Target* scene_ = nullptr;
    GLuint sceneSamples_ = 0, sceneSamplesColour_ = 0, sceneSamplesDepth_ = 0;
    Target *shares_ = nullptr, *half_[3] = {}, *full_[2] = {};
    float bloomAmount_ = 0;
    GLuint copy_ = 0, invert_ = 0, fxaa_ = 0, radial_ = 0, dof_ = 0, dofShares_ = 0, fog_ = 0, bloomV_ = 0,
           bloomH_ = 0, samples_ = 0;
};

}  // namespace engine::post_process_bench
