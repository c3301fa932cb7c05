#pragma once
// The picture the post-processing benchmarks draw: two flat colours with depths, and a white
// square (glowing for bloom, refracting for refraction), all clears; and the custom effect.
#include "engine/renderer/GLHeaders.h"

namespace engine::post_process_bench {

constexpr int kWidth = 960, kHeight = 640;

// Depth writes are on for the two depths (the chain's clear of its target leaves them off) and
// as they were after.
inline void drawScene() {
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glDepthMask(GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth / 2, kHeight);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClearDepth(0.4);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glScissor(kWidth / 2, 0, kWidth / 2, kHeight);
    glClearColor(0.9f, 0.5f, 0.1f, 1.0f);
    glClearDepth(0.999);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(depthWrites);
}

inline void drawSquare() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(400, 250, 160, 140);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// The custom effect's program.
constexpr const char* kInvertFragment =
    "varying vec2 TextureCoordOut;\nvoid main() { gl_FragColor = vec4(1.0 - texture2D(CC_Texture0, "
    "TextureCoordOut).rgb, 1.0); }";

}  // namespace engine::post_process_bench
