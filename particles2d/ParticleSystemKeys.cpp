/*
 * Turns the raw dictionary of a particle file into a typed ParticleSystemKeys block and judges its
 * size before the caller allocates for it. The count and the key frames are read first, since they
 * alone can make the read fail; the emitter values, blend and emission rate follow once the sizes
 * are accepted. The caller passes a block that already holds parameters, and the values read here
 * are laid over them. On false the block is partly written, so its contents are not to be used.
 */
#include "particles2d/ParticleSystemKeys.h"

#include <cfloat>

#include "engine/base/Log.h"
#include "particles2d/ParticleDictionary.h"

namespace engine {

using namespace particle_file;

namespace {

// Key-frame values per system (particles x frames) the twin is allowed to hold.
constexpr std::int64_t kMaxKeyFrameSlots = std::int64_t(1) << 22;

Color4F readColor(const ValueMap& map, const char* prefix) {
    const std::string p = prefix;
    return {readFloat(map, (p + "Red").c_str()), readFloat(map, (p + "Green").c_str()),
            readFloat(map, (p + "Blue").c_str()), readFloat(map, (p + "Alpha").c_str())};
}

// Toward zero; values outside the integers (and not-a-number) give 0.
std::int32_t truncated(float v) { return v > -2147483648.0f && v < 2147483648.0f ? std::int32_t(v) : 0; }

}  // namespace

bool readParticleSystemKeys(const ValueMap& d, const std::string& file, ParticleSystemKeys& keys) {
    std::int32_t count = readInt(d, "maxParticles");
    const ValueMap* frames = readMap(d, "frames");
    keys.frameCount = frames ? std::int32_t(frames->size()) : 0;
    ParticleParams& p = keys.params;
    p.emitterMode = readInt(d, "emitterType");
    if (count < 0) {
        logError("ParticleSystem: maxParticles %d refused in %s", count, file.c_str());
        return false;
    }
    if (count > kMaxParticles) {
        logError("ParticleSystem: maxParticles %d capped at %d in %s", count, kMaxParticles, file.c_str());
        count = kMaxParticles;
    }
    // The product is formed in 64 bits and after the cap on count, so a huge count cannot overflow
    // it. The limit is 4194304 slots: 1000 particles may have 4194 key frames, while 4195 are
    // refused.
    if (std::int64_t(count) * keys.frameCount > kMaxKeyFrameSlots) {
        logError("ParticleSystem: %d key frames for %d particles refused in %s", keys.frameCount, count, file.c_str());
        return false;
    }
    keys.count = count;
    keys.configName = readString(d, "configName");
    p.angle = readFloat(d, "angle");
    p.angleVar = readFloat(d, "angleVariance");
    keys.duration = readFloat(d, "duration");
    // A file with a configName has its source blend factor read as a float and cut toward zero, so
    // 770.0 becomes 770.
    const bool integerKeys = !keys.configName.empty();
    keys.blendSrc = integerKeys ? std::uint32_t(truncated(readFloat(d, "blendFuncSource")))
                                : std::uint32_t(readInt(d, "blendFuncSource"));
    keys.blendDst = std::uint32_t(readInt(d, "blendFuncDestination"));
    p.startColor = readColor(d, "startColor");
    p.startColorVar = readColor(d, "startColorVariance");
    p.endColor = readColor(d, "finishColor");
    p.endColorVar = readColor(d, "finishColorVariance");
    p.startSize = readFloat(d, "startParticleSize");
    p.startSizeVar = readFloat(d, "startParticleSizeVariance");
    p.endSize = readFloat(d, "finishParticleSize");
    p.endSizeVar = readFloat(d, "finishParticleSizeVariance");
    p.posVarX = readFloat(d, "sourcePositionVariancex");
    p.posVarY = readFloat(d, "sourcePositionVariancey");
    p.startSpin = readFloat(d, "rotationStart");
    p.startSpinVar = readFloat(d, "rotationStartVariance");
    // Without rotationEnd, the end spin and its variance keep what the caller's block held.
    if (d.contains("rotationEnd")) {
        p.endSpin = readFloat(d, "rotationEnd");
        p.endSpinVar = readFloat(d, "rotationEndVariance");
    }
    p.life = readFloat(d, "particleLifespan");
    p.lifeVar = readFloat(d, "particleLifespanVariance");
    const float rate = readFloat(d, "emissionRate");
    // A missing, zero or negative rate is replaced by the one that keeps the system full: 100
    // particles living 2 seconds give 50 per second.
    keys.emissionRate = d.contains("emissionRate") && rate > FLT_MIN ? rate : float(count) / p.life;
    return true;
}

}  // namespace engine
