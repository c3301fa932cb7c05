#pragma once
// A renderer that notes what its system tells it, for tests of the system side.
#include <string>
#include <vector>

#include "particles3d/PURender.h"
#include "particles3d/PURendererCreators.h"
#include "particles3d/ParticleSystem3D.h"

namespace engine::testing {

class RecordingRender : public PURender {
public:
    static RecordingRender* create() {
        auto* render = new RecordingRender;
        render->autorelease();
        return render;
    }
    void render(const Mat4& /*transform*/, ParticleSystem3D* system) override {
        calls.push_back("render " + std::to_string(system->getAliveParticleCount()));
    }
    void notifyStart() override {
        PURender::notifyStart();
        calls.push_back("start");
    }
    void notifyStop() override {
        PURender::notifyStop();
        calls.push_back("stop");
    }
    void setGlobalZOrder(float z) override {
        PURender::setGlobalZOrder(z);
        calls.push_back("globalZ " + std::to_string(int(z)));
    }
    void setColor(const Vec4& c) override { color = c; }
    PURender* clone() override {
        RecordingRender* copy = create();
        copyAttributesTo(copy);
        copy->setRenderType(getRenderType());
        return copy;
    }

    std::vector<std::string> calls;
    Vec4 color;
};

// Puts the program's own creators of the given renderer types back (none where it has none).
inline void restoreRendererCreators(std::initializer_list<const char*> types) {
    std::map<std::string, PURendererCreator> defaults = DefaultPURendererCreators();
    for (const char* type : types) {
        auto it = defaults.find(type);
        PURendererTranslator::setCreator(type, it != defaults.end() ? it->second : [](const PURendererRequest&) {
            return static_cast<PURender*>(nullptr);
        });
    }
}

}  // namespace engine::testing
