/*
 * Simulates the particles of one system in parallel arrays, where slots 0 to particleCount - 1 are
 * the living ones. Each update emits the particles that are due, ages all of them, drops the dead,
 * then moves and recolours the rest before the quads are written. Emission works out per-second
 * deltas once, and update merely adds them; with key frames, advanceFrame sets new deltas each
 * time a particle passes a key. Emission therefore has to fill every array that later steps read,
 * because a slot may still hold values of a dead particle.
 */
#include "particles2d/ParticleSystemProxy.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// Smallest gap put between neighbouring key times and before the end of life, because advanceFrame
// divides by these distances.
constexpr float kMinFrameGap = 0.0001f;

// The generator each emission, key-frame step and random colour seeds from rand(): x ± v is
// x + v * next(), next() in [-1, 1).
class Variance {
public:
    Variance() : seed_(static_cast<std::uint32_t>(rand15())) {}
    // Steps the seed with wrapping unsigned arithmetic and uses its low 15 bits: 0 gives -1, 16384
    // gives 0 and 32767 gives just under 1.
    float next() {
        seed_ = seed_ * 134775813u + 1u;
        return float(seed_ & 0x7fffu) / 16384.0f - 1.0f;
    }
    // A base of 10 with a variance of 2 gives values from 8 up to, but not including, 12.
    float around(float base, float variance) { return base + variance * next(); }

private:
    std::uint32_t seed_;
};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Position type 3 scales the system by the node's world scale (the length of the x axis).
float freeScale(std::int32_t positionType, const Mat4& m) {
    if (positionType != kParticleFreeScaled) return 1.0f;
    return std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]);
}

}  // namespace

ParticleSystemProxy::~ParticleSystemProxy() {
    arrays.release();
    if (textureProxy_) textureProxy_->release();
    materialHolder_.reset();
}

// Sizes the arrays and empties the system. After a failure totalParticles is 0, so update finds no
// room and emits nothing.
bool ParticleSystemProxy::allocate(std::int32_t count, std::int32_t frames, bool gravityMode) {
    totalParticles = count;
    particleCount = 0;
    if (!arrays.init(count, frames, gravityMode)) {
        logDebug("Particle system: not enough memory");
        totalParticles = 0;
        return false;
    }
    frameCount = frames;
    framesOn = frames != 0;
    return true;
}

void ParticleSystemProxy::setTotalParticles(std::int32_t count) {
    // A total above the arrays would emit into slots that do not exist.
    totalParticles = std::clamp(count, 0, arrays.capacity());
    // Lowering the total cuts the particles in the highest slots at once, without letting them
    // live out.
    if (particleCount > totalParticles) particleCount = totalParticles;
}

void ParticleSystemProxy::setTextureProxy(Texture2DProxy* texture) {
    // The new texture is retained before the old one is released; in the other order, setting the
    // same texture again could destroy it. Null just lets the old one go.
    if (texture) texture->retain();
    if (textureProxy_) textureProxy_->release();
    textureProxy_ = texture;
}

// Applies a play-state change. A kill does not shrink particleCount: it marks the particles as
// expired, and the next update removes them.
void ParticleSystemProxy::applyState(bool active, bool kill, bool resetCounter) {
    isActive = active;
    if (active) setFinished(false);
    if (kill) {
        for (std::int32_t i = 0; i < particleCount; ++i) arrays.timeToLive[i] = 0;
        // Zero time alone would make removeDead treat the particle as having reached its next key.
        // Setting the frame index past the last key makes it count as dead.
        if (framesOn) {
            for (std::int32_t i = 0; i < particleCount; ++i) {
                arrays.elapsedLife[i] = arrays.totalLife[i];
                arrays.frameIndex[i] = std::uint32_t(frameCount);
            }
        }
    }
    if (resetCounter) emitCounter = 0;
}

// Draws a colour whose channels may vary together. Bits 4, 2 and 1 of syncFlags pick red, green
// and blue; the chosen channels share one random factor and the others draw their own, as alpha
// does in every case. With flags 6, a base of 0.5, a variance of 0.2 and a shared factor of 0.5,
// red and green both become 0.6.
Color4F ParticleSystemProxy::randomColor(const Color4F& base, const Color4F& variance, std::int32_t syncFlags) {
    Variance r;
    bool drawn = false;
    float shared = 0;
    auto component = [&](float b, float v, std::int32_t bit) {
        if (!(syncFlags & bit)) return clamp01(r.around(b, v));
        if (!drawn) shared = r.next(), drawn = true;
        return clamp01(b + v * shared);
    };
    Color4F c;
    c.r = component(base.r, variance.r, 4);
    c.g = component(base.g, variance.g, 2);
    c.b = component(base.b, variance.b, 1);
    c.a = clamp01(r.around(base.a, variance.a));
    return c;
}

// Draws each new particle's own key times, sizes and colours. The rows lie one after another, so
// key k of particle i is at i * frameCount + k. It replaces the total life drawn by emitParticles.
void ParticleSystemProxy::emitKeyFrames(std::int32_t first, std::int32_t end, float s) {
    Variance r;
    const std::size_t frames = std::size_t(frameCount);
    for (std::int32_t i = first; i < end; ++i) {
        arrays.frameIndex[i] = 0;
        arrays.elapsedLife[i] = 0;
        float total = std::max(0.0f, r.around(params_.life, params_.lifeVar));
        float* time = arrays.frameTime + std::size_t(i) * frames;
        float previous = 0;
        for (std::size_t k = 0; k < frames; ++k) {
            const ParticleFrame& f = frames_[k];
            float t = r.around(f.lifeTimeIndex, f.lifeTimeVarianceIndex);
            // In percent mode the key time is a fraction of the life: 0.5 of a life of 2 seconds
            // is reached after 1 second.
            if (useFrameLifeInPercent) t *= total;
            // Keeps the times rising whatever the variance draws: a key at 0.3 after one at 0.5 is
            // moved to 0.5001. The first key is kept above zero, since emitParticles divides by
            // it.
            t = std::max(t, k == 0 ? kMinFrameGap : previous + kMinFrameGap);
            time[k] = previous = t;
            const std::size_t at = std::size_t(i) * frames + k;
            // A size of -1 means that the key has no size of its own. The mark is stored unscaled
            // so that advanceFrame can recognise it.
            arrays.frameSize[at] = f.size == -1.0f ? -1.0f : std::max(0.0f, r.around(f.size, f.sizeVar)) * s;
            const Color4F c = randomColor(f.color, f.colorVar, f.syncColorFlags);
            arrays.frameR[at] = c.r, arrays.frameG[at] = c.g, arrays.frameB[at] = c.b, arrays.frameA[at] = c.a;
        }
        // The life is stretched when the keys outlast it: a last key at 1.5 with a life of 1 gives
        // a total of 1.5001.
        if (frames && total - previous < kMinFrameGap) total = previous + kMinFrameGap;
        arrays.totalLife[i] = total;
    }
}

// Fills the slots behind the living particles and raises particleCount at the very end. Lives come
// first, since the colour, size, spin and radius deltas are divided by them. A count beyond the
// free slots is cut to fit.
void ParticleSystemProxy::emitParticles(std::int32_t count, const Mat4& m, Vec2 position) {
    count = std::min(count, arrays.capacity() - particleCount);
    if (count <= 0) return;
    Variance r;
    const std::int32_t first = particleCount, end = particleCount + count;
    const float s = freeScale(positionType, m);
    ParticleArrays& a = arrays;
    const ParticleParams& p = params_;
    // A negative draw becomes a life of 0. The divisions by it are then not finite, but update
    // removes such a particle before it adds any delta.
    for (std::int32_t i = first; i < end; ++i) a.totalLife[i] = std::max(0.0f, r.around(p.life, p.lifeVar));
    if (framesOn) emitKeyFrames(first, end, s);
    const std::size_t frames = std::size_t(frameCount);
    // With key frames timeToLive counts down to the next key and not to death; totalLife and
    // elapsedLife hold the whole span.
    for (std::int32_t i = first; i < end; ++i)
        a.timeToLive[i] = framesOn ? std::max(0.0f, a.frameTime[std::size_t(i) * frames]) : a.totalLife[i];
    if (cellCount > 1) {
        for (std::int32_t i = first; i < end; ++i) {
            // The slot may hold the cell of an earlier particle, and advanceCells rewrites the
            // texture coordinates only when the cell changes, so both are reset here.
            a.cellIndex[i] = 0;
            updateParticleUV(i);
        }
    }
    // Drawn once outside the loops, so particles emitted in the same call share their start size,
    // while their end sizes are drawn one by one.
    const float startSize = std::max(0.0f, r.around(p.startSize, p.startSizeVar)) * s;
    for (std::int32_t i = first; i < end; ++i) {
        a.posX[i] = p.posVarX * r.next();
        a.posY[i] = p.posVarY * r.next();
        if (positionType == kParticleFreeScaled) a.posX[i] = a.posX[i] * s + m.m[12], a.posY[i] = a.posY[i] * s + m.m[13];
    }
    if (!framesOn) {
        for (std::int32_t i = first; i < end; ++i) {
            const float ttl = a.timeToLive[i];
            const float r0 = clamp01(r.around(p.startColor.r, p.startColorVar.r));
            const float g0 = clamp01(r.around(p.startColor.g, p.startColorVar.g));
            const float b0 = clamp01(r.around(p.startColor.b, p.startColorVar.b));
            const float a0 = clamp01(r.around(p.startColor.a, p.startColorVar.a));
            const float r1 = clamp01(r.around(p.endColor.r, p.endColorVar.r));
            const float g1 = clamp01(r.around(p.endColor.g, p.endColorVar.g));
            const float b1 = clamp01(r.around(p.endColor.b, p.endColorVar.b));
            const float a1 = clamp01(r.around(p.endColor.a, p.endColorVar.a));
            a.colorR[i] = r0, a.colorG[i] = g0, a.colorB[i] = b0, a.colorA[i] = a0;
            a.deltaR[i] = (r1 - r0) / ttl, a.deltaG[i] = (g1 - g0) / ttl;
            a.deltaB[i] = (b1 - b0) / ttl, a.deltaA[i] = (a1 - a0) / ttl;
            a.size[i] = startSizeFactor * startSize;
            // An end size of -1 keeps the start size, though finishSizeFactor still applies to it.
            // Growing from 10 to 30 over 2 seconds gives a delta of 10 per second.
            const float endSize =
                p.endSize == -1.0f ? startSize : std::max(0.0f, r.around(p.endSize, p.endSizeVar)) * s;
            a.deltaSize[i] = (finishSizeFactor * endSize - a.size[i]) / ttl;
        }
    } else {
        for (std::int32_t i = first; i < end; ++i) {
            const float ttl = a.timeToLive[i];
            const Color4F c = randomColor(p.startColor, p.startColorVar, startSyncFlags);
            const std::size_t at = std::size_t(i) * frames;
            a.colorR[i] = c.r, a.colorG[i] = c.g, a.colorB[i] = c.b, a.colorA[i] = c.a;
            a.deltaR[i] = (clamp01(a.frameR[at]) - c.r) / ttl, a.deltaG[i] = (clamp01(a.frameG[at]) - c.g) / ttl;
            a.deltaB[i] = (clamp01(a.frameB[at]) - c.b) / ttl, a.deltaA[i] = (clamp01(a.frameA[at]) - c.a) / ttl;
            // Kept apart from the current size because advanceFrame falls back on it when no key
            // passed so far has its own size.
            a.startSize[i] = startSize;
            a.size[i] = startSizeFactor * startSize;
            const float target = std::max(0.0f, a.frameSize[at] == -1.0f ? startSize : a.frameSize[at]);
            a.deltaSize[i] = (frames_[0].sizeFactor * target - a.size[i]) / ttl;
        }
    }
    if (!rotationIsDir) {
        for (std::int32_t i = first; i < end; ++i) {
            a.rotation[i] = r.around(p.startSpin, p.startSpinVar);
            // A fixed rotation speed takes precedence over the end angle. The spin is spread over
            // totalLife rather than timeToLive, because with key frames the latter ends at the
            // first key.
            if (!hasRotationEnd)
                a.deltaRotation[i] = 0;
            else if (rotationSpeed != 0)
                a.deltaRotation[i] = rotationSpeed;
            else
                a.deltaRotation[i] = (r.around(p.endSpin, p.endSpinVar) - a.rotation[i]) / a.totalLife[i];
        }
    }
    Vec2 origin;
    if (positionType == kParticleFree || positionType == kParticleFreeScaled)
        origin = {m.m[12], m.m[13]};
    else if (positionType == kParticleRelative)
        origin = position;
    for (std::int32_t i = first; i < end; ++i) a.startPosX[i] = origin.x, a.startPosY[i] = origin.y;
    if (a.gravityMode()) {
        for (std::int32_t i = first; i < end; ++i) {
            a.radialAccel[i] = r.around(radialAccel, radialAccelVar);
            a.tangentialAccel[i] = r.around(tangentialAccel, tangentialAccelVar);
            const float angle = r.around(p.angle, p.angleVar) * kDegToRad;
            const float v = r.around(speed, speedVar);
            a.dirX[i] = std::cos(angle) * v;
            a.dirY[i] = std::sin(angle) * v;
            if (rotationIsDir) {
                // The sign is turned, so a particle flying straight up, with direction (0, 1),
                // gets -90 degrees. The angle is set at emission, and later acceleration does not
                // turn it.
                a.rotation[i] = -std::atan2(a.dirY[i], a.dirX[i]) * kRadToDeg;
                a.deltaRotation[i] = 0;
            }
        }
    } else {
        for (std::int32_t i = first; i < end; ++i) {
            a.radius[i] = r.around(startRadius, startRadiusVar) * s;
            a.angle[i] = r.around(p.angle, p.angleVar) * kDegToRad;
            // Holds radians per second in spite of its name, as update adds it straight to an
            // angle in radians.
            a.degreesPerSecond[i] = r.around(rotatePerSecond, rotatePerSecondVar) * kDegToRad;
            // An end radius of -1 keeps the particle on its starting circle.
            a.deltaRadius[i] =
                endRadius == -1.0f ? 0.0f : (r.around(endRadius, endRadiusVar) * s - a.radius[i]) / a.totalLife[i];
            if (rotationIsDir) {
                // Points the particle along its path, from its speed around the circle, w, and its
                // inward speed, v. The case w == 0 is taken apart to avoid dividing by it: at
                // angle 0 the base is 90, a shrinking radius gives 0 and a growing one 180.
                const float w = a.radius[i] * a.degreesPerSecond[i];
                const float base = 90.0f - a.angle[i] * kRadToDeg;
                const float v = -a.deltaRadius[i];
                if (w == 0) {
                    a.rotation[i] = v > 0 ? base - 90.0f : v < 0 ? base + 90.0f : base;
                    a.deltaRotation[i] = 0;
                } else {
                    a.rotation[i] = base - std::atan(v / w) * kRadToDeg;
                    a.deltaRotation[i] = -a.degreesPerSecond[i] * kRadToDeg;
                }
            }
        }
    }
    particleCount = end;
}

// Moves a particle whose time ran out on to its next segment and returns true if its life is over
// instead. frameIndex names the key being approached, and frameCount stands for the last stretch
// to the end of life. With keys at 1 and 2 seconds and 1.1 elapsed, the index goes from 0 to 1 and
// 0.9 seconds remain.
bool ParticleSystemProxy::advanceFrame(std::int32_t i, float dt) {
    ParticleArrays& a = arrays;
    const std::size_t frames = std::size_t(frameCount);
    const std::size_t row = std::size_t(i) * frames;
    const float* time = a.frameTime + row;
    std::int32_t k = std::int32_t(a.frameIndex[i]) + 1;
    if (k < frameCount) {
        float t = time[k] - a.elapsedLife[i];
        // A long step can pass several keys at once; those already behind the elapsed life are
        // skipped.
        while (t <= 0) {
            if (++k >= frameCount) break;
            t = time[k] - a.elapsedLife[i];
        }
        a.timeToLive[i] = t;
    }
    a.frameIndex[i] = std::uint32_t(k);

    const std::size_t from = row + std::size_t(k - 1);
    const Color4F fromColor{a.frameR[from], a.frameG[from], a.frameB[from], a.frameA[from]};
    float fromSize = a.startSize[i];
    // Searches back for the latest key with its own size, so sizes of 10 and then -1 still give
    // 10. If none has one, the emitted start size is used.
    for (std::int32_t j = k - 1; j >= 0; --j) {
        if (a.frameSize[row + std::size_t(j)] != -1.0f) {
            fromSize = a.frameSize[row + std::size_t(j)];
            break;
        }
    }
    fromSize = std::max(0.0f, fromSize);
    const float fromFactor = frames_[std::size_t(k - 1)].sizeFactor;

    float segment, toSize, toFactor;
    Color4F to;
    if (k < frameCount) {
        const std::size_t next = row + std::size_t(k);
        segment = time[k] - time[k - 1];
        to = {a.frameR[next], a.frameG[next], a.frameB[next], a.frameA[next]};
        toSize = a.frameSize[next] == -1.0f ? fromSize : a.frameSize[next];
        toFactor = frames_[std::size_t(k)].sizeFactor;
    } else {
        a.timeToLive[i] = a.totalLife[i] - a.elapsedLife[i];
        if (a.timeToLive[i] <= 0) return true;
        segment = a.totalLife[i] - time[k - 1];
        // The end colour and end size are drawn here, as the particle enters its last stretch, not
        // at emission.
        to = randomColor(params_.endColor, params_.endColorVar, finishSyncFlags);
        Variance r;
        toSize = params_.endSize == -1.0f ? fromSize : std::max(0.0f, r.around(params_.endSize, params_.endSizeVar));
        toFactor = finishSizeFactor;
    }
    const float ttl = a.timeToLive[i];
    // Places the value where it belongs inside the segment, less one step, because update adds
    // delta * dt later in the same frame. From 0 to 1 over 2 seconds with 1.5 left and dt 0.1,
    // delta is 0.5 and the value 0.25 - 0.05 = 0.2, which update brings to 0.25.
    auto blend = [&](float fromValue, float toValue, float& value, float& delta) {
        delta = (toValue - fromValue) / segment;
        value = clamp01(toValue - (toValue - fromValue) * ttl / segment) - delta * dt;
    };
    blend(fromColor.r, to.r, a.colorR[i], a.deltaR[i]);
    blend(fromColor.g, to.g, a.colorG[i], a.deltaG[i]);
    blend(fromColor.b, to.b, a.colorB[i], a.deltaB[i]);
    blend(fromColor.a, to.a, a.colorA[i], a.deltaA[i]);
    const float span = toFactor * toSize - fromFactor * fromSize;
    a.deltaSize[i] = span / segment;
    a.size[i] = std::max(0.0f, toFactor * toSize - ttl / segment * span) - a.deltaSize[i] * dt;
    return false;
}

// Closes gaps by copying the last particle into the dead one's slot, so the order of slots is not
// kept. Particles that merely reached a key are advanced and stay.
void ParticleSystemProxy::removeDead(float dt) {
    ParticleArrays& a = arrays;
    auto spent = [&](std::int32_t i) {
        return a.timeToLive[i] <= 0 && (!framesOn || a.frameIndex[i] >= std::uint32_t(frameCount));
    };
    for (std::int32_t i = 0; i < particleCount; ++i) {
        if (a.timeToLive[i] > 0) continue;
        if (framesOn && a.frameIndex[i] < std::uint32_t(frameCount) && !advanceFrame(i, dt)) continue;
        // Spent particles at the tail are trimmed first, as the one moved into slot i is not
        // looked at again in this pass. With slots 1, 3 and 4 of five dead, 4 and 3 are trimmed, 2
        // moves into 1, and two particles remain.
        for (std::int32_t j = particleCount - 1; j > i && spent(j); --j) --particleCount;
        const std::int32_t last = particleCount - 1;
        a.copyParticle(i, last);
        if (cellCount > 1) copyParticleUV(i, last);
        --particleCount;
    }
}

// Runs one time step. Removal comes before motion, so the deltas are applied to survivors, and the
// quads are written after both.
void ParticleSystemProxy::update(float dt, const Mat4& m, Vec2 position, const Color4F& colour) {
    ParticleArrays& a = arrays;
    if (isActive && emissionRate != 0) {
        const float rate = 1.0f / emissionRate;
        const std::int32_t total = std::min(totalParticles, a.capacity());
        // Time is saved up only while there is room, so a full system does not collect a burst for
        // later.
        if (particleCount < total) emitCounter = std::max(0.0f, emitCounter + dt);
        const std::int32_t room = total - particleCount;
        const float due = emitCounter / rate;
        // Whole particles only; an odd rate (infinite or not a number) emits none.
        const std::int32_t n = room < 0 ? room : !(due > 0) ? 0 : due >= float(room) ? room : std::int32_t(due);
        // A negative number means that the total has dropped below the living count, and the
        // surplus is cut off.
        if (n < 0) {
            particleCount = total;
        } else if (n > 0) {
            emitParticles(n, m, position);
            // The unused fraction carries over: at 20 per second a step of 0.12 is 2.4 particles,
            // so 2 are emitted and about 0.02 seconds stay in the counter.
            emitCounter -= float(n) * rate;
        }
    }
    for (std::int32_t i = 0; i < particleCount; ++i) a.timeToLive[i] -= dt;
    if (framesOn)
        for (std::int32_t i = 0; i < particleCount; ++i) a.elapsedLife[i] += dt;
    removeDead(dt);
    // Finished needs both a stopped system and an empty one; an active system with no particles
    // goes on.
    if (!isActive && particleCount == 0) {
        setFinished(true);
        return;
    }
    const float s = freeScale(positionType, m);
    const std::int32_t count = particleCount;
    if (a.gravityMode()) {
        const float step = dt * float(yCoordFlipped) * s;
        for (std::int32_t i = 0; i < count; ++i) {
            const float x = a.posX[i], y = a.posY[i];
            const float length = std::sqrt(x * x + y * y);
            float rx = 0, ry = 0;
            // At the emitter's centre there is no outward direction, so the radial and tangential
            // parts stay zero and only gravity acts. This also avoids a division by zero.
            if (length >= 2e-37f) rx = x / length, ry = y / length;
            // The tangential direction is the outward one turned by 90 degrees: at (3, 4) outward
            // is (0.6, 0.8) and tangential (-0.8, 0.6).
            const float ax = rx * a.radialAccel[i] - ry * a.tangentialAccel[i] + gravity.x;
            const float ay = ry * a.radialAccel[i] + rx * a.tangentialAccel[i] + gravity.y;
            a.dirX[i] += ax * dt;
            a.dirY[i] += ay * dt;
            a.posX[i] += a.dirX[i] * step;
            a.posY[i] += a.dirY[i] * step;
        }
    } else {
        // Radius mode computes the position afresh each step, overwriting the one from emission,
        // so the world origin has to be added again for the free scaled type.
        const bool offset = positionType == kParticleFreeScaled;
        for (std::int32_t i = 0; i < count; ++i) {
            a.angle[i] += a.degreesPerSecond[i] * dt;
            a.radius[i] += a.deltaRadius[i] * dt;
            a.posX[i] = -std::cos(a.angle[i]) * a.radius[i];
            a.posY[i] = -std::sin(a.angle[i]) * a.radius[i] * float(yCoordFlipped);
            if (offset) a.posX[i] += a.startPosX[i], a.posY[i] += a.startPosY[i];
        }
    }
    const std::pair<float*, const float*> colours[] = {
        {a.colorR, a.deltaR}, {a.colorG, a.deltaG}, {a.colorB, a.deltaB}, {a.colorA, a.deltaA}};
    for (const auto& [value, delta] : colours)
        for (std::int32_t i = 0; i < count; ++i) value[i] = clamp01(value[i] + delta[i] * dt);
    for (std::int32_t i = 0; i < count; ++i) a.size[i] = std::max(0.0f, a.size[i] + a.deltaSize[i] * dt);
    for (std::int32_t i = 0; i < count; ++i) a.rotation[i] += a.deltaRotation[i] * dt;
    updateQuads(m, position, colour);
    if (cellCount > 1) advanceCells();
}

// Chooses the texture cell from the share of life already spent. The index runs on through the
// loops without wrapping here: with 4 cells, 2 loops and 1.25 of 2 seconds lived it is 5, and 7 is
// the highest.
void ParticleSystemProxy::advanceCells() {
    ParticleArrays& a = arrays;
    const double cells = double(cellCount) * double(UVLoopNum);
    // The product is kept in double and capped before the conversion, because converting a value
    // too large for 32 bits is undefined.
    const std::uint32_t last = cells >= 4294967295.0 ? 0xFFFFFFFEu : std::uint32_t(cells) - 1;
    for (std::int32_t i = 0; i < particleCount; ++i) {
        const double total = a.totalLife[i];
        // With key frames timeToLive covers just the current segment, so the age is taken from
        // elapsedLife.
        const double lived = framesOn ? a.elapsedLife[i] : total - a.timeToLive[i];
        const double p = total > 0 ? lived * cells / total : 0.0;
        const std::uint32_t cell = !(p > 0) ? 0 : p >= double(last) ? last : std::uint32_t(p);
        if (cell == a.cellIndex[i]) continue;
        a.cellIndex[i] = cell;
        updateParticleUV(i);
    }
}

}  // namespace engine
