#pragma once
// One piece of a stretchable sprite: a shader sprite whose texture coordinates always stay half
// a texel inside its region, so neighbouring pieces of one sheet never sample each other's
// border texels when they are scaled or repeated. Game thread.
#include <string>

#include "spritex/ShaderSprite.h"

namespace engine {

class ScaleSpriteUnit : public ShaderSprite {
public:
    // async: the piece loads its file asynchronously (the owner's own flag).
    static ScaleSpriteUnit* create(const std::string& file, bool async);
    static ScaleSpriteUnit* createWithSpriteFrame(SpriteFrame* frame);
    // Null for a name the frame cache does not hold.
    static ScaleSpriteUnit* createWithSpriteFrameName(const std::string& name);
    static ScaleSpriteUnit* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated);

    void setTextureCoords(const Rect& rect) override;
    bool isTextureRectRotated() const { return rectRotated_; }
    // The quad's offset from the piece's centre, applied by the next texture rectangle.
    void setFrameOffset(Vec2 offset) { unflippedOffsetPositionFromCenter_ = offset; }
};

}  // namespace engine
