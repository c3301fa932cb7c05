#include "tilemap/SwMapLayerTarget.h"

#include "engine/2d/Sprite.h"
#include "engine/renderer/Texture2D.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {
namespace {
constexpr int kTileUsageType = 15;
std::uint32_t nextTargetId = 0;
}  // namespace

SwMapLayerTarget* SwMapLayerTarget::create(Texture2D* texture) {
    return makeNode<SwMapLayerTarget>([texture](SwMapLayerTarget* t) { return t->initWithTexture(texture); });
}

bool SwMapLayerTarget::initWithTexture(Texture2D* texture) {
    id_ = nextTargetId++;
    if (texture) texture->setUsageType(kTileUsageType, true);
    sprite_ = texture ? Sprite::createWithTexture(texture) : Sprite::create();
    if (!sprite_) return false;
    addChild(sprite_);
    const MapGlobals& globals = mapGlobals();
    sprite_->setGlobalZOrder(globals.layerGlobalZOrder);
    setGlobalZOrder(globals.layerGlobalZOrder);
    setCameraMask(static_cast<std::uint16_t>(globals.layerCameraMask), true);
    return true;
}

void SwMapLayerTarget::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if ((visibleWidth_ && *visibleWidth_ < 256) || (visibleHeight_ && *visibleHeight_ < 256)) return;
    Node::visit(parentTransform, parentFlags);
}

}  // namespace engine
