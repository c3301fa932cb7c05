// The chain's side of the routing interface twins below this layer use.
#include "engine/renderer/PostProcessRouting.h"

#include "spritex/PostProcess.h"
#include "spritex/PostProcessManager.h"

namespace engine {

namespace {

// The cast is unchecked: the slot must hold a Refraction or nothing, and an empty slot gives null.
Refraction* refraction() {
    return static_cast<Refraction*>(PostProcessManager::getInstance()->getPostProcess(PostProcessRouting::kRefractionSlot));
}

// Holds no state: each call looks the effect up again, so an effect put into a slot later is found
// without a new install.
class ChainRouting final : public PostProcessRouting {
public:
    std::uint8_t enabledFlags() const override { return PostProcessManager::getInstance()->getEnabledFlags(); }
    bool addCommand(int slot, RenderCommand* command) override {
        PostProcess* effect = PostProcessManager::getInstance()->getPostProcess(slot);
        // False tells the caller that the slot is empty and the command was not queued.
        if (!effect) return false;
        effect->addCommand(command);
        return true;
    }
    bool addBloomOccluder(RenderCommand* command) override {
        // Null comes back both for an empty slot and for an effect that is not a Bloom.
        auto* bloom = dynamic_cast<Bloom*>(PostProcessManager::getInstance()->getPostProcess(kBloomSlot));
        if (!bloom) return false;
        bloom->addOccluder(command);
        return true;
    }
    void addRefractionClient(RefractionClient* client) override {
        // Refraction::render() empties this list, so a client has to register again for each
        // render.
        if (Refraction* r = refraction()) r->clients.push_back(client);
    }
    void setRefractionUniforms(GLProgramState* state) override {
        if (Refraction* r = refraction()) r->setRefractionUniforms(state);
    }
};

}  // namespace

void installPostProcessRouting() {
    // The static outlives this call, which keeps the installed pointer valid; a repeated call
    // installs the same object.
    static ChainRouting routing;
    PostProcessRouting::install(&routing);
}

}  // namespace engine
