// The twin's keys of a particle file: key frames (sorted by life index, the missing colours
// and sizes interpolated), synchronous colours, rotation, the emitter mode's values and the
// quad and texture-grid settings. Written while the system loads, before any record.
#include <algorithm>
#include <cstdint>

#include "engine/base/Log.h"
#include "files/PlistValue.h"
#include "particles2d/ParticleDictionary.h"
#include "particles2d/ParticleFileText.h"
#include "particles2d/ParticleSystemProxy.h"

namespace engine {

using namespace particle_file;

namespace {

// Integer reading of a file that names its configuration.
float readNumber(const ValueMap& map, const char* key, bool integer) {
    // Only maxRadius, minRadius and rotatePerSecond are read through here; their variances are
    // read as floats whatever the flag says.
    return integer ? float(readInt(map, key)) : readFloat(map, key);
}

// A missing "color" or "size" map leaves its flag clear, and that clear flag is what later marks
// the frame for fillRuns. The variances, synchronous flags and size factor are never interpolated,
// so a filled frame keeps the defaults of ParticleFrame for them.
ParticleFrame readFrame(const ValueMap& entry) {
    ParticleFrame f;
    f.lifeTimeIndex = readFloat(entry, "lifeTimeIndex");
    f.lifeTimeVarianceIndex = readFloat(entry, "lifeTimeVarianceIndex");
    if (const ValueMap* c = readMap(entry, "color")) {
        f.flags |= ParticleFrame::kGaveColor;
        f.color = {readFloat(*c, "colorRed"), readFloat(*c, "colorGreen"), readFloat(*c, "colorBlue"),
                   readFloat(*c, "colorAlpha")};
        f.colorVar = {readFloat(*c, "colorVarianceRed"), readFloat(*c, "colorVarianceGreen"),
                      readFloat(*c, "colorVarianceBlue"), readFloat(*c, "colorVarianceAlpha")};
        f.syncColorFlags = parseSynchronousColorsFlag(readString(entry, "synchronousColorsFlag"));
    }
    if (const ValueMap* s = readMap(entry, "size")) {
        f.flags |= ParticleFrame::kGaveSize;
        f.size = readFloat(*s, "particleSize");
        f.sizeVar = readFloat(*s, "particleSizeVariance");
        // Without the key the frame keeps its default factor, where an unconditional read would
        // overwrite it.
        if (s->contains("sizeFactor")) f.sizeFactor = readFloat(*s, "sizeFactor");
    }
    return f;
}

// One end of an interpolation: a life index and up to four channels, of which size uses one and
// colour four.
struct Known {
    float time;
    float value[4];
};

// Fills the frames that lack the flag by walking down from the last frame: each run of such
// frames is interpolated between the nearest frames (or the ends) that have it.
template <class Get, class Set>
void fillRuns(std::vector<ParticleFrame>& frames, std::int32_t flag, Known next, Known start, int width,
              bool minusOneRule, Get get, Set set) {
    // Example for sizes: start 10 at 0, end 20 at 1, frames at 0.25, 0.5 and 0.75, only the middle
    // one given, as 30. The walk first fills 0.75 with 30 + 0.25 / 0.5 * (20 - 30) = 25, then 0.25
    // with 10 + 0.25 / 0.5 * (30 - 10) = 20. Filled frames do not gain the flag, so a second pass
    // computes them afresh instead of taking them as given.
    std::size_t i = frames.size();
    while (i > 0) {
        if (frames[i - 1].flags & flag) {
            next.time = frames[i - 1].lifeTimeIndex;
            get(frames[i - 1], next.value);
            --i;
            continue;
        }
        std::size_t runStart = i - 1;
        while (runStart > 0 && !(frames[runStart - 1].flags & flag)) --runStart;
        // A run that reaches the first frame has no given frame before it and starts from the
        // particle's start value at time 0.
        Known previous = start;
        if (runStart > 0) {
            previous.time = frames[runStart - 1].lifeTimeIndex;
            get(frames[runStart - 1], previous.value);
        }
        const float span = next.time - previous.time;
        // The error is only logged. The run then takes the plain mean of both ends, 15 between 10
        // and 20, which avoids dividing by a zero or tiny span; a negative span, from an index
        // beyond the end time, lands here too.
        if (span < 0.0001f) logError("Error:two frames delta lifeIndex less than 0.0001 seconds!");
        for (std::size_t k = runStart; k < i; ++k) {
            float out[4];
            for (int c = 0; c < width; ++c) {
                // A size of exactly -1 at either end is passed on as -1 and not blended, since
                // mixing it with 10 halfway would give a meaningless 4.5. Colours are blended
                // without this rule.
                if (minusOneRule && (next.value[c] == -1.0f || previous.value[c] == -1.0f))
                    out[c] = -1.0f;
                else if (span >= 0.0001f)
                    out[c] = previous.value[c] +
                             (frames[k].lifeTimeIndex - previous.time) / span * (next.value[c] - previous.value[c]);
                else
                    out[c] = (previous.value[c] + next.value[c]) * 0.5f;
            }
            set(frames[k], out);
        }
        next = previous;
        i = runStart;
    }
}

}  // namespace

void ParticleSystemProxy::interpolateFrames() {
    // The end time must be in the unit of the frames' life indices: 1 when they are fractions of
    // the life, otherwise the life itself. The result depends on params_, so the parameters have
    // to be in place before this runs.
    const float end = useFrameLifeInPercent ? 1.0f : params_.life;
    const ParticleParams& p = params_;
    fillRuns(
        frames_, ParticleFrame::kGaveSize, {end, {p.endSize}}, {0, {p.startSize}}, 1, true,
        [](const ParticleFrame& f, float* v) { v[0] = f.size; }, [](ParticleFrame& f, const float* v) { f.size = v[0]; });
    fillRuns(
        frames_, ParticleFrame::kGaveColor, {end, {p.endColor.r, p.endColor.g, p.endColor.b, p.endColor.a}},
        {0, {p.startColor.r, p.startColor.g, p.startColor.b, p.startColor.a}}, 4, false,
        [](const ParticleFrame& f, float* v) { v[0] = f.color.r, v[1] = f.color.g, v[2] = f.color.b, v[3] = f.color.a; },
        [](ParticleFrame& f, const float* v) { f.color = {v[0], v[1], v[2], v[3]}; });
}

// Expects frameCount and framesOn to be set already, as it reads both and sets neither. Returns
// false for an emitter mode other than gravity or radius; by then the frames, parameters and
// rotation values have been replaced, while the emission rate and grid have not.
bool ParticleSystemProxy::initWithDictionary(const ValueMap& d, const ParticleParams& systemParams,
                                             float systemEmissionRate, bool integerKeys) {
    useFrameLifeInPercent = readBool(d, "useFrameLifeInPercent");
    frames_.clear();
    if (frameCount > 0) {
        frames_.reserve(std::size_t(frameCount));
        if (const ValueMap* table = readMap(d, "frames")) {
            for (const auto& [key, value] : *table) {
                // Entries beyond frameCount are dropped in the map's own iteration order, not by
                // life index.
                if (frames_.size() == std::size_t(frameCount)) break;
                const ParticleFrame f = readFrame(value.asValueMap());
                // Inserting at the upper bound keeps the table sorted whatever order the map
                // yields, and frames with equal indices stay in order of arrival. fillRuns relies
                // on this order for its neighbours.
                auto at = std::upper_bound(frames_.begin(), frames_.end(), f.lifeTimeIndex,
                                           [](float t, const ParticleFrame& e) { return t < e.lifeTimeIndex; });
                frames_.insert(at, f);
            }
        }
        // Makes the table exactly frameCount long even when the file holds fewer entries or no
        // "frames" map.
        frames_.resize(std::size_t(frameCount));
    }
    // Replaces params_ as a whole, so it has to come before the rotationEnd keys below, which
    // would otherwise be overwritten.
    applyParams(systemParams);
    startSyncFlags = parseSynchronousColorsFlag(readString(d, "startSynchronousColorsFlag"));
    finishSyncFlags = parseSynchronousColorsFlag(readString(d, "finishSynchronousColorsFlag"));
    hasRotationEnd = d.contains("rotationEnd");
    if (hasRotationEnd) {
        params_.endSpin = readFloat(d, "rotationEnd");
        params_.endSpinVar = readFloat(d, "rotationEndVariance");
    }
    rotationSpeed = readFloat(d, "rotationSpeed");
    rotationIsDir = readBool(d, "rotationIsDir");
    // Only the fields of the chosen mode are written; those of the other mode keep their previous
    // values.
    if (params_.emitterMode == kParticleGravity) {
        gravity = {readFloat(d, "gravityx"), readFloat(d, "gravityy")};
        speed = readFloat(d, "speed");
        speedVar = readFloat(d, "speedVariance");
        radialAccel = readFloat(d, "radialAcceleration");
        radialAccelVar = readFloat(d, "radialAccelVariance");
        tangentialAccel = readFloat(d, "tangentialAcceleration");
        tangentialAccelVar = readFloat(d, "tangentialAccelVariance");
    } else if (params_.emitterMode == kParticleRadius) {
        // The particle runs from the maximum radius to the minimum: maxRadius becomes the start
        // and minRadius the end.
        startRadius = readNumber(d, "maxRadius", integerKeys);
        startRadiusVar = readFloat(d, "maxRadiusVariance");
        endRadius = readNumber(d, "minRadius", integerKeys);
        endRadiusVar = d.contains("minRadiusVariance") ? readFloat(d, "minRadiusVariance") : 0.0f;
        rotatePerSecond = readNumber(d, "rotatePerSecond", integerKeys);
        rotatePerSecondVar = readFloat(d, "rotatePerSecondVariance");
    } else {
        return false;
    }
    emissionRate = systemEmissionRate;
    // From here on an absent key leaves the field as it was, which on a new twin is its default of
    // 1.
    if (d.contains("scaleX")) scaleX = readFloat(d, "scaleX");
    if (d.contains("scaleY")) scaleY = readFloat(d, "scaleY");
    if (d.contains("textureUNum")) textureUNum = readInt(d, "textureUNum");
    if (d.contains("textureVNum")) textureVNum = readInt(d, "textureVNum");
    if (d.contains("UVLoopNum")) UVLoopNum = readInt(d, "UVLoopNum");
    if (d.contains("startSizeFactor")) startSizeFactor = readFloat(d, "startSizeFactor");
    if (d.contains("finishSizeFactor")) finishSizeFactor = readFloat(d, "finishSizeFactor");
    // A grid of no cells, or a negative one, would divide by zero when cells are picked.
    textureUNum = std::max(1, textureUNum);
    textureVNum = std::max(1, textureVNum);
    UVLoopNum = std::max(1, UVLoopNum);
    // Multiplied in 64 bits because two valid 32-bit counts can overflow: 65536 by 65536 is
    // 4294967296, over the limit, so cellCount falls back to 1.
    const std::int64_t cells = std::int64_t(textureUNum) * textureVNum;
    cellCount = cells <= INT32_MAX ? std::int32_t(cells) : 1;
    // Comes last, when the table is sorted and the system's life, sizes and colours are in
    // params_.
    if (framesOn) interpolateFrames();
    return true;
}

}  // namespace engine
