/*
 * Keeps a renderer's settings on the game thread and forwards changes to its render-thread twin.
 * Most changes travel as posted tasks that capture values, so the render thread does not read the
 * renderer's fields. initProxy must come first, because without a twin a setter stores its value
 * and posts nothing.
 */
#include "particles3d/Particle3DRender.h"

#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "particles3d/PURender.h"
#include "particles3d/Particle3DRecords.h"
#include "particles3d/Particle3DRenderProxy.h"

namespace engine {

Particle3DRender::~Particle3DRender() = default;

void Particle3DRender::postToProxy(std::function<void(Particle3DRenderProxy&)> work) {
    // The task captures the twin pointer and not this renderer, whose proxy_ may have changed by
    // the time it runs.
    if (Particle3DRenderProxy* twin = proxy_)
        ThreadTaskManager::getInstance()->postRenderTask([twin, work = std::move(work)] { work(*twin); });
}

void Particle3DRender::setHSL(bool enabled, std::int16_t hue, std::int16_t saturation, std::int16_t lightness) {
    if (enabled == hslEnabled_ && hue == hue_ && saturation == saturation_ && lightness == lightness_) return;
    hslEnabled_ = enabled;
    hue_ = hue;
    saturation_ = saturation;
    lightness_ = lightness;
    postToProxy([enabled, hue, saturation, lightness](Particle3DRenderProxy& t) {
        t.setHSL(enabled, hue, saturation, lightness);
    });
}

void Particle3DRender::releaseProxy() { releaseTwin(proxy_, &Particle3DRenderProxy::owner); }

bool Particle3DRender::initProxy() {
    installCommandHandlersOnce(&InstallParticle3DRenderHandlers);
    // Lets go of an earlier twin, so initProxy can be called again.
    releaseProxy();
    proxy_ = new Particle3DRenderProxy();
    proxy_->owner = this;
    postToProxy([](Particle3DRenderProxy& t) { t.init(nullptr); });
    return true;
}

void Particle3DRender::setDepthTest(bool on) {
    depthTest_ = on;
    postToProxy([on](Particle3DRenderProxy& t) { t.depthTest = on; });
}

void Particle3DRender::setDepthWrite(bool on) {
    depthWrite_ = on;
    postToProxy([on](Particle3DRenderProxy& t) { t.depthWrite = on; });
}

void PURender::setBlendFunc(const BlendFunc& blend) {
    postToProxy([blend](Particle3DRenderProxy& t) {
        if (t.stateBlock) t.stateBlock->setBlendFunc(blend);
    });
}

// Both renderers end up with one shared state block, not a copy, so a later setBlendFunc on either
// affects both. Draw order, HSL and render flags are not copied.
void PURender::copyAttributesTo(PURender* destination) {
    destination->visible_ = visible_;
    destination->rendererScale_ = rendererScale_;
    destination->depthTest_ = depthTest_;
    destination->depthWrite_ = depthWrite_;
    WriteParticle3DShareStateBlock(*Director::getInstance()->getCommandBuffer(), proxy_, destination->proxy_);
}

}  // namespace engine
