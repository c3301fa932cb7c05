#pragma once
// The per-particle arrays of a twin: one array per quantity, so each step of the update is one
// loop over one quantity; live particles stay packed at the front. Key frames add a block of
// frameCount values per particle for each key-frame quantity. Render thread (and the game
// thread while the system loads, before any record reaches the twin).
#include <cstdint>
#include <memory>

namespace engine {

class ParticleArrays {
public:
    // False (and nothing held) when an array cannot be allocated.
    bool init(std::int32_t count, std::int32_t frameCount, bool gravityMode);
    void release();
    // Every per-particle value of slot from into slot to.
    void copyParticle(std::int32_t to, std::int32_t from);

    std::int32_t capacity() const { return capacity_; }
    std::int32_t frameCount() const { return frameCount_; }
    bool gravityMode() const { return gravity_; }
    bool empty() const { return capacity_ == 0; }

    float *posX = nullptr, *posY = nullptr, *startPosX = nullptr, *startPosY = nullptr;
    float *colorR = nullptr, *colorG = nullptr, *colorB = nullptr, *colorA = nullptr;
    float *deltaR = nullptr, *deltaG = nullptr, *deltaB = nullptr, *deltaA = nullptr;
    float *size = nullptr, *deltaSize = nullptr, *rotation = nullptr, *deltaRotation = nullptr;
    float *timeToLive = nullptr, *totalLife = nullptr;
    std::uint32_t* cellIndex = nullptr;
    // Key frames.
    std::uint32_t* frameIndex = nullptr;
    float *elapsedLife = nullptr, *startSize = nullptr;
    float *frameTime = nullptr, *frameR = nullptr, *frameG = nullptr, *frameB = nullptr, *frameA = nullptr,
          *frameSize = nullptr;  // frameCount entries per particle
    // Gravity mode.
    float *dirX = nullptr, *dirY = nullptr, *radialAccel = nullptr, *tangentialAccel = nullptr;
    // Radius mode.
    float *angle = nullptr, *degreesPerSecond = nullptr, *radius = nullptr, *deltaRadius = nullptr;

private:
    std::unique_ptr<float[]> floats_;
    std::unique_ptr<std::uint32_t[]> words_;
    std::int32_t capacity_ = 0;
    std::int32_t frameCount_ = 0;
    bool gravity_ = true;
};

}  // namespace engine
