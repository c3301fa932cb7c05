/*
 * Keeps the particle columns in two allocations, one of floats and one of 32-bit words, with the
 * public pointers aimed into them. init fixes the column order, and copyParticle relies on it by
 * addressing the single-value columns by position. A new column therefore has to be added to both
 * the column counts and the take sequence.
 */
#include "particles2d/ParticleArrays.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {
constexpr int kBaseColumns = 18;
constexpr int kModeColumns = 4;
constexpr int kFrameColumns = 2;      // elapsed life, start size
constexpr int kFrameBlockColumns = 6;  // time, r, g, b, a, size: frameCount each
}  // namespace

bool ParticleArrays::init(std::int32_t count, std::int32_t frameCount, bool gravityMode) {
    release();
    // A count of 0 is a valid empty state that holds no memory; negative values fail.
    if (count <= 0 || frameCount < 0) return count == 0 && frameCount >= 0;
    const std::size_t n = std::size_t(count);
    const std::size_t frames = std::size_t(frameCount);
    // Without key frames there are 22 columns; 3 key frames make it 22 + 2 + 6 * 3 = 42, so 100
    // particles need 4200 floats.
    const std::size_t columns = kBaseColumns + kModeColumns + (frames ? kFrameColumns + kFrameBlockColumns * frames : 0);
    floats_.reset(new (std::nothrow) float[columns * n]());
    words_.reset(new (std::nothrow) std::uint32_t[(frames ? 2 : 1) * n]());
    if (!floats_ || !words_) {
        release();
        return false;
    }
    float* next = floats_.get();
    auto take = [&](std::size_t width = 1) {
        float* column = next;
        next += width * n;
        return column;
    };
    for (float** column : {&posX, &posY, &startPosX, &startPosY, &colorR, &colorG, &colorB, &colorA, &deltaR, &deltaG,
                           &deltaB, &deltaA, &size, &deltaSize, &rotation, &deltaRotation, &timeToLive, &totalLife})
        *column = take();
    // Both modes use four columns at the same place, so copyParticle needs no mode test; the other
    // mode's pointers stay null.
    if (gravityMode) {
        dirX = take(), dirY = take(), radialAccel = take(), tangentialAccel = take();
    } else {
        angle = take(), degreesPerSecond = take(), radius = take(), deltaRadius = take();
    }
    cellIndex = words_.get();
    if (frames) {
        elapsedLife = take(), startSize = take();
        frameTime = take(frames), frameR = take(frames), frameG = take(frames), frameB = take(frames);
        frameA = take(frames), frameSize = take(frames);
        frameIndex = words_.get() + n;
    }
    capacity_ = count;
    frameCount_ = frameCount;
    gravity_ = gravityMode;
    return true;
}

void ParticleArrays::release() {
    *this = ParticleArrays();
}

void ParticleArrays::copyParticle(std::int32_t to, std::int32_t from) {
    if (to == from) return;
    // The per-particle columns are laid out one after another, each capacity entries long.
    const std::size_t n = std::size_t(capacity_);
    const std::size_t single = kBaseColumns + kModeColumns + (frameCount_ ? kFrameColumns : 0);
    float* base = floats_.get();
    // With capacity 100, slot 5 of column 2 is entry 205.
    for (std::size_t c = 0; c < single; ++c) base[c * n + std::size_t(to)] = base[c * n + std::size_t(from)];
    cellIndex[to] = cellIndex[from];
    if (!frameCount_) return;
    frameIndex[to] = frameIndex[from];
    const std::size_t frames = std::size_t(frameCount_);
    // One particle's key frames lie together: with 3 frames, slot 2 owns entries 6 to 8 of a
    // block.
    for (float* block : {frameTime, frameR, frameG, frameB, frameA, frameSize})
        std::copy_n(block + std::size_t(from) * frames, frames, block + std::size_t(to) * frames);
}

}  // namespace engine
