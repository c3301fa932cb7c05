#include "animsetnode/AnimPicture.h"

#include "animsetnode/AnimSprites.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine::extension {

namespace {

// The sprite that shows the node's picture, and the stretchy node to rescale after it.
struct PictureTarget {
    explicit PictureTarget(Node* node) {
        if (auto* s = dynamic_cast<StretchySpriteOverSprite*>(node)) {
            sprite = s->getInner(), rescale = [s] { s->updateInnerScale(); };
        } else if (auto* h = dynamic_cast<StretchySpriteOverShader*>(node)) {
            sprite = h->getInner(), rescale = [h] { h->updateInnerScale(); };
        } else {
            sprite = dynamic_cast<Sprite*>(node);
        }
    }
    void done() const {
        if (rescale) rescale();
    }
    Sprite* sprite = nullptr;
    std::function<void()> rescale;
};

}  // namespace

std::string frameNameOf(const std::string& resource, bool whole) {
    if (whole) return resource;
    const std::size_t slash = resource.rfind('/');
    return slash == std::string::npos ? resource : resource.substr(slash + 1);
}

void updateBlendFuncForTexture(Sprite* sprite) {
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture) return;
    const bool premultiplied = texture->hasPremultipliedAlpha();
    sprite->setBlendFunc(premultiplied ? SpriteBlendFunc{1, 771} : SpriteBlendFunc{770, 771});
    sprite->setOpacityModifyRGB(premultiplied);
}

bool setSpritePicture(Node* node, const std::string& frameName, const std::string& fullFn,
                      const std::vector<std::string>& sheets, bool, const BlendData&) {
    const PictureTarget target(node);
    Sprite* sprite = target.sprite;
    if (!sprite) return false;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    SpriteFrame* frame = frames->getSpriteFrameByName(frameName);
    if (!frame) {
        for (const std::string& sheet : sheets) frames->addSpriteFramesWithFile(sheet);
        frame = frames->getSpriteFrameByName(frameName);
    }
    if (frame) {
        sprite->setSpriteFrame(frame);
        target.done();
        return true;
    }
    Texture2D* texture = fullFn.empty() ? nullptr : TextureCache::getInstance()->addImage(fullFn);
    sprite->setTexture(texture);
    if (!texture) return false;
    const TextureSize size = texture->getContentSize();
    sprite->setTextureRect(Rect(0, 0, size.width, size.height));
    target.done();
    return true;
}

}  // namespace engine::extension
