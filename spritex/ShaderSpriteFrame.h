#pragma once
// A sprite frame built from another one, carrying what palette-indexed animation adds: a
// palette texture, an animation offset, a key-frame flag and a description. Game thread.
#include <string>

#include "engine/2d/SpriteFrame.h"

namespace engine {

class ShaderSpriteFrame : public SpriteFrame {
public:
    // Autoreleased; null for a null source.
    static ShaderSpriteFrame* create(SpriteFrame* source);
    ~ShaderSpriteFrame() override;

    SpriteFrame* getSourceFrame() const { return source_; }
    void setPalTexture(Texture2D* texture);
    Texture2D* getPalTexture() const { return palTexture_; }
    void setAnimOffset(const Vec2& offset) { animOffset_ = offset; }
    const Vec2& getAnimOffset() const { return animOffset_; }
    void setKeyFrame(bool on) { keyFrame_ = on; }
    bool isKeyFrame() const { return keyFrame_; }
    void setFrameDescription(std::string text) { description_ = std::move(text); }
    const std::string& getFrameDescription() const { return description_; }

private:
    ShaderSpriteFrame() = default;
    void initFrom(SpriteFrame* source);

    std::string description_;
    SpriteFrame* source_ = nullptr;
    Texture2D* palTexture_ = nullptr;
    Vec2 animOffset_;
    bool keyFrame_ = false;
};

}  // namespace engine
