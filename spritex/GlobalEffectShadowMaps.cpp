// The global effect manager's shadow maps: one per shadow-casting light under shadow types 0
// and 1, the ground light of type 2, and when shadows are active.
#include <algorithm>

#include "engine/2d/Scene.h"
#include "engine/3d/Light3D.h"
#include "spritex/GlobalEffectManager.h"

namespace engine {

// Answers an empty list when no scene is running. Lights of the scene that are not a BaseLight are
// passed over by the cast.
std::vector<BaseLight*> GlobalEffectManager::shadowCastingLights() {
    std::vector<BaseLight*> lights;
    if (Scene* scene = Scene::getRunningScene())
        for (SceneLight* entry : scene->getLights())
            if (auto* light = dynamic_cast<BaseLight*>(entry); light && light->isShadowEnabled()) lights.push_back(light);
    return lights;
}

void GlobalEffectManager::setGroundLight(BaseLight* light) { assignRetained(groundLight_, light); }

// The early return spares the casters a refresh when the same light is named again. The new light
// is stored before refreshShadows runs, so ground shadows are laid out for it and not for the old
// one.
void GlobalEffectManager::changeGroundLight(BaseLight* light) {
    if (light == groundLight_) return;
    setGroundLight(light);
    refreshShadows();
}

ShadowTexture* GlobalEffectManager::findShadowTexture(BaseLight* light) const {
    if (!light) return nullptr;
    for (ShadowTexture* map : shadowTextures_)
        if (map->getLight() == light) return map;
    return nullptr;
}

ShadowTexture* GlobalEffectManager::addShadowLight(BaseLight* light) {
    if (!light) return nullptr;
    if (shadowType_ == 2) {
        changeGroundLight(light);
        return nullptr;
    }
    // One light has at most one map: a second call answers the map made by the first.
    if (ShadowTexture* existing = findShadowTexture(light)) return existing;
    auto* map = new ShadowTexture(light, this);
    map->init(shadowTextureSize_[0], shadowTextureSize_[1]);
    // The list takes over the reference that new gave, so there is no retain here; dropShadowMap
    // and dropShadowMaps release it.
    shadowTextures_.push_back(map);
    testShadowActivation();
    // Receivers registered before the light get the map now when their mask shares a bit with the
    // light's flag: mask 3 takes a light of flag 2, mask 1 does not. A receiver that already has a
    // map keeps it.
    for (const auto& [receiver, mask] : receivers_)
        if ((mask & light->getLightFlag()) && !receiver->getShadowTexture()) receiver->setShadowTexture(map);
    return map;
}

// A receiver bound to the map is unbound and also leaves receivers_, so addShadowLight does not
// reach it again until it is registered anew. The index moves on only when nothing was erased,
// since erasing shifts the next entry into place.
void GlobalEffectManager::dropShadowMap(std::vector<ShadowTexture*>::iterator found) {
    ShadowTexture* map = *found;
    for (std::size_t i = 0; i < receivers_.size();) {
        ShadowReceiver* receiver = receivers_[i].first;
        if (receiver->getShadowTexture() != map) {
            ++i;
            continue;
        }
        receiver->setShadowTexture(nullptr);
        receivers_.erase(receivers_.begin() + static_cast<std::ptrdiff_t>(i));
        updateShadowActive();
    }
    shadowTextures_.erase(std::find(shadowTextures_.begin(), shadowTextures_.end(), map));
    map->release();
    updateShadowActive();
}

void GlobalEffectManager::removeShadowLight(BaseLight* light) {
    if (shadowType_ == 2) {
        if (light && light == groundLight_) changeGroundLight(nullptr);
        return;
    }
    // The test of light makes a null argument match nothing, even a map whose own light is null.
    auto found = std::find_if(shadowTextures_.begin(), shadowTextures_.end(),
                              [light](ShadowTexture* map) { return light && map->getLight() == light; });
    if (found == shadowTextures_.end()) {
        updateShadowActive();
        return;
    }
    dropShadowMap(found);
}

// Does not look at shadowType_, unlike removeShadowLight, so a map left from types 0 or 1 still
// goes with its light.
void GlobalEffectManager::onLightDestroyed(BaseLight* light) {
    auto found = std::find_if(shadowTextures_.begin(), shadowTextures_.end(),
                              [light](ShadowTexture* map) { return map->getLight() == light; });
    if (found != shadowTextures_.end()) dropShadowMap(found);
}

// Gives up the maps only: receivers_ and shadowsActive_ stay as they are.
void GlobalEffectManager::dropShadowMaps() {
    for (ShadowTexture* map : shadowTextures_) map->release();
    shadowTextures_.clear();
}

// Only raises the flag, as updateShadowActive only lowers it. With one map and one caster but no
// receiver it stays down.
void GlobalEffectManager::testShadowActivation() {
    if (!shadowsActive_ && !shadowTextures_.empty() && !casters_.empty() && !receivers_.empty()) shadowsActive_ = true;
}

void GlobalEffectManager::updateShadowActive() {
    if (!shadowsActive_ || (!shadowTextures_.empty() && !casters_.empty() && !receivers_.empty())) return;
    shadowsActive_ = false;
    // No stale shadow stays on the receivers.
    for (ShadowTexture* map : shadowTextures_) map->clearMap();
}

std::vector<ShadowPassMap*> GlobalEffectManager::shadowPassMaps() const {
    return {shadowTextures_.begin(), shadowTextures_.end()};
}

ShadowMapSettings GlobalEffectManager::shadowMapSettings() const {
    ShadowMapSettings s;
    s.groundAxis = groundAxis_;
    s.groundHeight = groundHeight_;
    s.minDrawDistance = minDrawDistance_;
    s.cameraFlag = shadowCameraFlag_;
    s.fadeFactor = shadowFadeFactor_;
    // Three of the four floats are copied; alpha stays behind.
    std::copy(shadowColor_, shadowColor_ + 3, s.shadowColor);
    return s;
}

}  // namespace engine
