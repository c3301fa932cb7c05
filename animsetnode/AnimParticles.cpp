#include "animsetnode/AnimParticles.h"

#include "animsetnode/AnimPicture.h"
#include "animsetnode/AnimSetConfig.h"
#include "animsetnode/AnimSprites.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "particles2d/ParticleSystemQuad.h"

namespace engine::extension {

namespace {

// Each time step of a set's particles stays at or below one frame at 30 per second.
constexpr float kParticleStepLimit = 0.0333f;

void applyParticleBlend(ParticleSystem& system, const BlendData& blend) {
    if (animSetLimits().noBlend) return;
    if (blend.equation != 0) system.setBlendEquation(blend.equation);
    if (blend.hasFactors()) system.setBlendFunc({blend.src, blend.des});
}

// The file loaded into a system made without one (asynchronously when the set loads so); the
// system waits stopped for the set to start it, whatever the load gave.
void loadInto(ParticleSystem& system, const std::string& path, bool async) {
    if (async) system.setAsyncCallback(true, nullptr);
    system.initWithFile(path, false);
    system.setMaxDeltaTimePerFrame(kParticleStepLimit);
    system.stopSystem(false);
}

}  // namespace

Node* createParticleAnim(bool brother, const std::string& path, const std::vector<std::string>& sheets,
                         const BlendData& blend, bool async) {
    if (animSetLimits().noParticle) return nullptr;
    const bool exists = !FileUtils::getInstance()->fullPathForFilename(path).empty();
    if (brother) {
        CBroPartSysQuad* system = CBroPartSysQuad::create();
        if (!system) return nullptr;
        if (!exists) {
            logError("Warning: COneAnim: CreateBrotherParticle: Can not find particle path: %s", path.c_str());
            return system;
        }
        loadInto(*system, path, async);
        applyParticleBlend(*system, blend);
        return system;
    }
    if (!exists) {
        logError("Warning: COneAnim: CreateParticle: Can not find particle path: %s", path.c_str());
        return ParticleSystemQuad::create();
    }
    if (async) {
        ParticleSystemQuad* system = ParticleSystemQuad::create();
        if (!system) return nullptr;
        loadInto(*system, path, true);
        applyParticleBlend(*system, blend);
        return system;
    }
    const bool fromFrame = !sheets.empty() && checkParticleTextureFrame(path, sheets);
    ParticleSystemQuad* system = ParticleSystemQuad::create(path, fromFrame);
    if (!system) return ParticleSystemQuad::create();  // a file that does not load: an empty system
    system->setMaxDeltaTimePerFrame(kParticleStepLimit);
    system->stopSystem(false);
    applyParticleBlend(*system, blend);
    return system;
}

}  // namespace engine::extension
