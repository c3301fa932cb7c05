/*
 * Grows a ribbon at its newest end while the oldest samples fade out. An update ages the history
 * first, then measures node 1's point against the newest survivor to decide how many samples to
 * append, then refreshes the texture coordinates. A draw record only queues a command, and the
 * vertex arrays are read when that command runs. Samples sit oldest first: sample i has one life
 * and the vertex pair 2i and 2i + 1.
 */
#include "engine/3d/MotionStreak3DProxy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/CommandBufferRecord.h"
#include "engine/base/DirectorMath.h"
#include "engine/kit/Math.h"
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
constexpr const char* kSource = "engine\\extensions\\spritex\\ZQMotionStreak3D";
}  // namespace

// Sizes the arrays for maxSamples_ up front, so append has no need to grow them. Both fade and
// interval are divisors and must not be zero. A fade of 0.5 at 60 frames a second gives 30 + 2 =
// 32 samples, or 64 vertices.
void MotionStreak3DProxy::init(float fade, float minSeg, float interval) {
    started_ = false;
    minSeg_ = minSeg == -1.0f ? 3.0f : minSeg;
    minSegSquared_ = minSeg_ * minSeg_;
    fadeRate_ = 1.0f / fade;
    count_ = texCoordCount_ = 0;
    // The interval is a float (1/60 is a hair above it): a whole number of frames within float
    // precision counts as whole.
    maxSamples_ = static_cast<int>(double(fade) * (1.0 / double(interval)) + 1e-4) + 2;
    const auto m = static_cast<std::size_t>(maxSamples_);
    life_.assign(m, 0.0f);
    positions_.assign(2 * m, Vec3());
    colours_.assign(2 * m, Color4B());
    texCoords_.assign(2 * m, Vec2());
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program_key::kPositionTextureColor));
}

void MotionStreak3DProxy::stop(bool removeExist) {
    started_ = false;
    if (removeExist) {
        // Zero counts hide the old samples without freeing the arrays; texCoordCount_ goes too, so
        // the next ribbon gets fresh coordinates.
        count_ = texCoordCount_ = 0;
    } else {
        cut_ = true;
    }
}

bool MotionStreak3DProxy::fade(float dt) {
    bool cutHappened = false;
    std::uint32_t live = 0;
    for (std::uint32_t i = 0; i < count_; ++i) {
        life_[i] -= fadeRate_ * dt;
        if (life_[i] <= 0) continue;
        if (live != i) {
            life_[live] = life_[i];
            for (int k = 0; k < 2; ++k) {
                positions_[2 * live + k] = positions_[2 * i + k];
                colours_[2 * live + k] = colours_[2 * i + k];
            }
        }
        auto alpha = static_cast<std::uint8_t>(saturatingInt(life_[live] * 255));
        if (cut_) {
            alpha = 0;
            cut_ = false;
            cutHappened = true;
        }
        colours_[2 * live].a = colours_[2 * live + 1].a = alpha;
        ++live;
    }
    count_ = live;
    return cutHappened;
}

// After the first sample only node 1's distance counts, so a move of node 2 alone adds nothing.
// The caller has checked that a slot is free, which keeps room at 1 or more. A lone sample gets
// one successor, as there is no earlier direction to curve from.
std::uint32_t MotionStreak3DProxy::samplesToAdd(Vec3 point1) const {
    const auto room = static_cast<std::uint32_t>(maxSamples_) - count_;
    if (count_ == 0) return 1;
    const Vec3 d = point1 - positions_[2 * (count_ - 1)];
    const float squared = d.dot(d);
    if (squared < minSegSquared_) return 0;
    if (count_ == 1) return 1;
    // The whole count, not its low 8 bits: a long jump is filled as far as the history allows.
    const double segments = std::floor(std::sqrt(double(squared)) / double(minSeg_));
    // With minSeg_ 3, a move of 10 gives floor(3.33) = 3 samples, or 2 if only 2 slots are left.
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::min<double>(segments, room)));
}

void MotionStreak3DProxy::append(Vec3 point1, Vec3 point2, const Color3B& colour, std::uint8_t alpha) {
    const std::uint32_t i = count_++;
    life_[i] = 1.0f;
    positions_[2 * i] = point1;
    positions_[2 * i + 1] = point2;
    colours_[2 * i] = colours_[2 * i + 1] = Color4B(colour.r, colour.g, colour.b, alpha);
}

void MotionStreak3DProxy::update(float dt, const Color3B& colour, Vec3 a, Vec3 b) {
    // Near the limit the four oldest samples get a life of 0, so the fade below drops them and
    // frees slots. With room for 32 this starts at 29. Entries past count_ may be hit as well, but
    // append resets their life.
    if (maxSamples_ >= 4 && count_ > static_cast<std::uint32_t>(maxSamples_ - 4))
        for (int i = 0; i < 4; ++i) life_[i] = 0;
    const bool cutHappened = fade(dt);
    const std::uint32_t add =
        started_ && count_ < static_cast<std::uint32_t>(maxSamples_) ? samplesToAdd(a) : 0;
    if (add > 0) {
        std::uint8_t alpha = 255;
        if (cut_ || cutHappened) {
            alpha = 0;
            cut_ = false;
        }
        if (add > 1 && count_ >= 2) {
            // The jump is filled along a curve that continues the ribbon's last direction.
            const Vec3 lastA = positions_[2 * (count_ - 1)], lastB = positions_[2 * (count_ - 1) + 1];
            const float k = static_cast<float>(add);
            const Vec3 stepA = (a - lastA) * (1.0f / k), stepB = (b - lastB) * (1.0f / k);
            const float lenA = stepA.length(), lenB = stepB.length();
            Vec3 dirA = lastA - positions_[2 * (count_ - 2)], dirB = lastB - positions_[2 * (count_ - 2) + 1];
            Vec3 runA = lastA, runB = lastB;
            // Runs add - 1 times, as the real points are appended last. Each step averages the
            // previous direction, rescaled to the step length, with the straight step. For a
            // ribbon heading along x and a jump of 9 along y in 3 steps, the first step is (1.5,
            // 1.5) and the second about (1.06, 2.56).
            for (std::uint32_t i = 0; i + 1 < add; ++i) {
                dirA = (dirA.normalized() * lenA + stepA) * 0.5f;
                dirB = (dirB.normalized() * lenB + stepB) * 0.5f;
                runA = runA + dirA;
                runB = runB + dirB;
                append(runA, runB, colour, alpha);
            }
        }
        append(a, b, colour, alpha);
    }
    // The coordinates depend only on index and count, so an unchanged count leaves them valid.
    // Four samples get 0, 0.25, 0.5 and 0.75.
    if (count_ > 0 && count_ != texCoordCount_) {
        const float n = static_cast<float>(count_);
        for (std::uint32_t i = 0; i < count_; ++i) {
            texCoords_[2 * i] = {0, static_cast<float>(i) / n};
            texCoords_[2 * i + 1] = {1, static_cast<float>(i) / n};
        }
        texCoordCount_ = count_;
    }
}

void MotionStreak3DProxy::addDrawCommand(const std::uint8_t* record) {
    using R = MotionStreak3DDrawRecord;
    auto* texture = readCommandField<Texture2DProxy*>(record, R::kTexture);
    if (count_ < 2 || !texture) return;
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    const auto src = readCommandField<std::uint32_t>(record, R::kBlendSrc);
    const auto dst = readCommandField<std::uint32_t>(record, R::kBlendDst);
    const bool temporary = record[R::kRenderTarget] != 0;
    // A render-target draw gets its own command, because initialising command_ again would
    // overwrite a draw already queued through it.
    CustomCommand& command = temporary ? *new CustomCommand() : command_;
    command.init(readCommandField<float>(record, R::kGlobalZ), transform,
                 readCommandField<std::uint32_t>(record, R::kFlags));
    command.func = [this, texture, src, dst] { onDraw(texture, src, dst); };
    if (record[R::kIs3D]) command.setDepth(readCommandField<std::uint32_t>(record, R::kOrderKey));
    command.setTransparent(true);
    if (temporary) {
        retain();
        RenderQueues::getInstance()->addTempCommand(&command, this);
    }
    RenderQueues::getInstance()->addCommand(&command);
}

void MotionStreak3DProxy::onDraw(Texture2DProxy* texture, GLenum src, GLenum dst) {
    RenderState::initialize();
    // The ribbon can turn either face to the camera, so culling is off for the draw and comes back
    // only if it was on.
    const bool culling = StateBlock::_glState->cullFace;
    if (culling) applyGLCullFace(false);
    if (GLProgram* program = getGLProgram()) {
        program->use();
        // The samples are in world space.
        program->setUniformsForBuiltins(dmath::Mat4());
        GL::enableVertexAttribs(1u | 2u | 4u);
        GL::blendFunc(src, dst);
        GL::bindTexture2D(texture->getName());
        // With no buffer bound, the pointers below are read as client memory, straight from the
        // vectors.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions_.data());
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texCoords_.data());
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colours_.data());
        const auto vertices = static_cast<GLsizei>(2 * count_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
        Renderer::getInstance()->addDrawStats(1, static_cast<std::uint32_t>(vertices));
    }
    if (culling) applyGLCullFace(true);
    checkGLErrorInDebug(kSource, "engine::MotionStreak3DProxy::onDraw", __LINE__);
}

// Returns the record's size even when the twin is null, so the caller gets the length either way.
std::uint32_t RCMD_MotionStreak3DUpdate_impl(const std::uint8_t* record) {
    using R = MotionStreak3DUpdateRecord;
    if (auto* twin = readCommandField<MotionStreak3DProxy*>(record, R::kProxy))
        twin->update(readCommandField<float>(record, R::kDelta), Color3B(record[R::kColor], record[R::kColor + 1],
                                                                       record[R::kColor + 2]),
                     readCommandField<Vec3>(record, R::kPoint1), readCommandField<Vec3>(record, R::kPoint2));
    return R::kSize;
}

std::uint32_t RCMD_MotionStreak3DDraw_impl(const std::uint8_t* record) {
    if (auto* twin = readCommandField<MotionStreak3DProxy*>(record, MotionStreak3DDrawRecord::kProxy))
        twin->addDrawCommand(record);
    return MotionStreak3DDrawRecord::kSize;
}

}  // namespace engine
