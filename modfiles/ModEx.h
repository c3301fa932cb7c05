#pragma once
// The mod extension: the section of newer mod files that adds timed gfx effects on the sprite
// and on bones, and a second UV-animation layer per mesh drawn through custom shader code. It
// is applied to one 3D sprite, which it holds weakly, and driven every frame by its own
// scheduler entry; paused, it is stepped by hand. Game thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace Eff3D {
class Effect3D;
}

namespace engine {

class CModReader;
class CTextTokenReader;
class Mesh;
class Scheduler;
class ShaderState;
class Sprite3D;

struct ZQModExEffect {
    std::string boneName;  // bone effects only
    Vec3 position;
    float scale = 1.0f;
    Vec3 rotation;
    std::string effectFile;
    float startTime = 0;
    float endTime = 0;
    bool hasGlobalZ = false;  // version 8, when its key list gives one
    float globalZ = 0;
};

struct ZQModExUVLayer {
    Vec2 speed{0, 0};
    std::string colourTexture;
    std::string maskTexture;
    int blendOff = 0;
    int uvSpace = 0;
    Vec2 loopLimits{-1, -1};
    Vec2 offset{0, 0};
    Vec2 repeat{1, 1};
};

struct ZQModExUVMode {
    std::string meshName;
    std::vector<ZQModExUVLayer> layers;
};

struct ZQModExTimedEffect {
    Eff3D::Effect3D* effect = nullptr;  // retained
    float startTime = 0;
    float endTime = 0;
};

struct ZQModExActiveLayer {
    ShaderState* state = nullptr;  // retained
    ZQModExUVLayer layer;
    Vec2 bias{0, 0};
    float loopCounters[2] = {0, 0};
    std::string meshName;
};

class ZQModEx : public Ref {
public:
    static constexpr int kReady = 2;

    ZQModEx() = default;
    ~ZQModEx() override;
    // The scheduler entry goes with the last reference, before the deferred deletion.
    void onRelease() override;

    // Registers the per-frame update and loads the mod: in the background when the object's
    // asynchronous flag is set, else at once (false when the file does not load).
    bool initWithFile(const std::string& path);
    void apply(Sprite3D* sprite);
    void update(float dt);
    void setPause(bool pause);
    void stepAnim(float dt);
    void reset();
    std::vector<Eff3D::Effect3D*> getEffect3DList() const;
    void clear();

    // The extension section of the mod's text after its sections; the reader is rewound after.
    void readSection(CTextTokenReader& reader, int version);
    bool isReady();

    const std::string& getModPath() const { return modPath_; }
    const std::vector<ZQModExEffect>& getRootEffects() const { return rootEffects_; }
    const std::vector<ZQModExEffect>& getBoneEffects() const { return boneEffects_; }
    const std::vector<ZQModExUVMode>& getUVModes() const { return uvModes_; }
    const std::vector<ZQModExActiveLayer>& getActiveLayers() const { return activeLayers_; }
    float getTotalTime() const { return totalTime_; }
    bool isPaused() const { return paused_; }

private:
    void readEffectLists(CTextTokenReader& reader, int version);
    void readEffect(CTextTokenReader& reader, int version, ZQModExEffect& effect, bool bone);
    void readUVModes(CTextTokenReader& reader);
    void readLayerKey(CTextTokenReader& reader, std::uint32_t key, ZQModExUVLayer& layer);
    std::string effectPath(const std::string& name) const;
    std::string texturePath(const std::string& name) const;
    // Reads the section of a mod loaded in the background and starts its resources' loads.
    void startAsyncResources(CModReader& mod);
    bool asyncResourcesLoaded() const;
    void addEffects(Sprite3D& sprite, const std::vector<ZQModExEffect>& records, int modVersion);
    void addLayers(Sprite3D& sprite);
    void pauseSprite(bool pause);
    // The meshes of the name in the sprite and its child sprites; all of them for an empty name.
    static std::vector<Mesh*> meshesOf(Sprite3D* sprite, const std::string& meshName);
    Sprite3D* sprite() const;

    std::string modPath_;
    std::string baseDirectory_;
    std::vector<ZQModExEffect> rootEffects_;
    std::vector<ZQModExEffect> boneEffects_;
    std::vector<ZQModExTimedEffect> timedEffects_;
    std::vector<ZQModExUVMode> uvModes_;
    std::vector<ZQModExActiveLayer> activeLayers_;
    Scheduler* scheduler_ = nullptr;  // retained while registered
    WeakRef* sprite_ = nullptr;       // retained
    bool asyncLoading_ = false;
    bool asyncStarted_ = false;
    std::vector<Ref*> asyncResources_;  // retained: the effect resources and textures
    int state_ = 0;
    bool parsed_ = false;
    bool applied_ = false;
    bool appliedToSprite_ = false;
    bool paused_ = false;
    float totalTime_ = 0;
};

}  // namespace engine
