#pragma once
// What sprites add to the kit's colouring and shading: the four-corner colour gradient (the
// gradual change colour), the per-vertex colouring that feeds quad and gradient, and three ways
// to change the twin's program (the shader-kind record 41, reading the twin's program state into
// a shader state, giving the twin a shader state's program state).
#include <cstdint>

#include "engine/2d/SpriteRecords.h"
#include "engine/kit/Colors.h"

namespace engine {

class Node;
class ShaderState;
class Sprite;

// Corner colours: c0 bottom-left, c1 bottom-right, c2 top-left, c3 top-right.
struct GradualChangeColor {
    Color4B c0{255, 255, 255, 255}, c1{255, 255, 255, 255}, c2{255, 255, 255, 255}, c3{255, 255, 255, 255};
    bool enabled = true;
    bool sameColors(const Color4B& a, const Color4B& b, const Color4B& c, const Color4B& d) const {
        return c0 == a && c1 == b && c2 == c && c3 == d;
    }
};

// The colour step of a sprite's updateColor: the gradient's corners when one is given and
// enabled (its alphas follow the displayed opacity first), else one colour on every vertex.
// With opacityModifyRGB red, green and blue are scaled by the opacity (truncated).
void colorSpriteQuad(SpriteQuad& quad, const Color3B& displayedColor, std::uint8_t displayedOpacity,
                     bool opacityModifyRGB, GradualChangeColor* gradient);
// The corners of a render-texture pass's copy of the quad from the twin's gradient.
void applyGradientCorners(SpriteQuad& quad, const GradualChangeColor& gradient);

// Record 41 (flag byte 1): kind 3 switches the sprite's twin to the alpha-test program ahead
// of the frame's draw records; other kinds and nodes that are not sprites change nothing.
struct ShaderKindRecord {
    static constexpr std::uint16_t kId = 41;
    static constexpr std::uint32_t kProxy = 4;  // NodeProxy*
    static constexpr std::uint32_t kKind = 12;  // int32_t
    static constexpr std::uint32_t kSize = 16;
};
static_assert(ShaderKindRecord::kKind == ShaderKindRecord::kProxy + sizeof(void*));
constexpr int kShaderKindAlphaTest = 3;

void setNodeShaderKind(Node* node, int kind);
std::uint32_t RCMD_SpriteAlphaTestShader_impl(const std::uint8_t* record);

// The shader state drops what it held and takes the twin's current program state (or none).
void getSpriteShaderState(Sprite* sprite, ShaderState* shaderState);
// The twin draws with the shader state's program state from then on.
void setSpriteShaderStateToProxy(Sprite* sprite, ShaderState* shaderState);

}  // namespace engine
