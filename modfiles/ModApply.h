#pragma once
// Effect models (mods) put on a loaded 3D sprite: the mod's clip looped by one action, its gfx
// effects on the sprite and on bones, and its effect materials on the meshes they name. Game
// thread only.
#include <functional>
#include <string>

#include "engine/2d/Component.h"

namespace Eff3D {
class CModelEmitterRes;
class Effect3D;
}

namespace engine {

class CModReader;
class Node;
class Sprite3D;
struct Vec3;

// With the sprite's asynchronous switch on, the mod is applied once it has loaded; otherwise at
// once (an empty path does nothing).
void applyMod(Sprite3D& sprite, const std::string& path);
// Loads through the mod cache and applies; false when the mod does not load.
bool applyModSync(Sprite3D& sprite, const std::string& path);
void applyModInternal(Sprite3D& sprite, CModReader& mod, const std::string& path);
// A gfx effect made from the file and added under parent with the sprite's camera mask, the
// scale, rotation and position; null when the file makes none.
Eff3D::Effect3D* addModEffect(Sprite3D& sprite, Node& parent, const std::string& file, float scale,
                              const Vec3& rotation, const Vec3& position);

// Called once, on the game thread, after the mod was applied.
using ModAppliedCallback = std::function<void()>;
// Nothing for an empty path; otherwise a component on the sprite waits for the mod.
void applyModAsync(Sprite3D& sprite, const std::string& path, ModAppliedCallback callback);

// Waits for its mod resource, then queues the apply, its own removal and the callback.
class ApplyModComponent : public Component {
public:
    static constexpr const char* kName = "apply_mod_component";

    static ApplyModComponent* create(const std::string& path, ModAppliedCallback callback);
    ~ApplyModComponent() override;
    void update(float delta) override;

private:
    ApplyModComponent() = default;

    Eff3D::CModelEmitterRes* resource_ = nullptr;
    ModAppliedCallback callback_;
    bool queued_ = false;
};

}  // namespace engine
