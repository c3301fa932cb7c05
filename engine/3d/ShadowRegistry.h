#pragma once
// The shadow casters and receivers the scene-wide shadow set-up keeps, and what 3D drawables
// below it ask of that set-up. The global effect manager installs the registry at start-up;
// without one nothing registers and shadows stay off. Game thread.
#include <cstdint>

namespace engine {

class ShadowTexture;

// A shadow caster as the registry sees it (the 3D sprites). One that dies leaves the registry.
class ShadowCaster {
public:
    virtual ~ShadowCaster();
    // Re-applies its ground shadows with the current colour, light and height.
    virtual void refreshGroundShadows() = 0;
};

// A mesh that receives shadows. One that dies leaves the registry.
class ShadowReceiver {
public:
    virtual ~ShadowReceiver();
    // The shadow map it draws with (null: none); null unlinks it.
    virtual ShadowTexture* getShadowTexture() const { return nullptr; }
    virtual void setShadowTexture(ShadowTexture*) {}
};

class ShadowRegistry {
public:
    virtual ~ShadowRegistry() = default;
    // 2 is ground shadows, anything else shadow maps.
    virtual int shadowType() const = 0;
    virtual bool shadowsActive() const = 0;
    virtual void addShadowCaster(ShadowCaster* caster) = 0;
    virtual void removeShadowCaster(ShadowCaster* caster) = 0;
    virtual void addShadowReceiver(ShadowReceiver* receiver, std::uint32_t lightFlag) = 0;
    virtual void removeShadowReceiver(ShadowReceiver* receiver) = 0;
    // The first shadow map, in registration order, whose light lives and shares a flag bit.
    virtual ShadowTexture* findShadowMapFor(std::uint32_t lightFlag) const = 0;
    // The first shadow map, in registration order, whose light lives.
    virtual ShadowTexture* firstLiveShadowMap() const = 0;
};

// Null uninstalls. The caller keeps the registry alive.
void setShadowRegistry(ShadowRegistry* registry);
// Null when none is installed.
ShadowRegistry* shadowRegistry();

}  // namespace engine
