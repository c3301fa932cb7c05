/*
 * Colours the four vertices of a sprite's quad and changes the program its twin draws with.
 * Colouring works directly on the quad passed in, from one displayed colour or from a corner
 * gradient. Program changes cross to the render thread in two ways: the shader kind travels as a
 * command record, while program states are read or set inside posted tasks. A sprite without a
 * twin is skipped in each of these.
 */
#include "engine/2d/SpriteColor.h"

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/ShaderState.h"

namespace engine {

namespace {

// The product is computed as int, so it cannot overflow a byte, and the division truncates:
// channel 200 at opacity 128 gives 25600 / 255 = 100. Opacity 255 returns the channel unchanged.
std::uint8_t scaled(std::uint8_t channel, std::uint8_t opacity) { return static_cast<std::uint8_t>(channel * opacity / 255); }

void setVertex(V3F_C4B_T2F& v, const Color4B& c, std::uint8_t opacity, bool opacityModifyRGB) {
    if (opacityModifyRGB) {
        // The alpha byte keeps its value; only the colour is scaled.
        v.r = scaled(c.r, opacity), v.g = scaled(c.g, opacity), v.b = scaled(c.b, opacity);
        return;
    }
    v.r = c.r, v.g = c.g, v.b = c.b, v.a = c.a;
}

}  // namespace

// Only colours are written; positions and texture coordinates in the quad stay. The gradient is
// modified as well, because its corner alphas are brought to the displayed opacity before use.
void colorSpriteQuad(SpriteQuad& quad, const Color3B& displayedColor, std::uint8_t displayedOpacity,
                     bool opacityModifyRGB, GradualChangeColor* gradient) {
    if (gradient && gradient->enabled) {
        if (gradient->c0.a != displayedOpacity)
            for (Color4B* c : {&gradient->c0, &gradient->c1, &gradient->c2, &gradient->c3}) c->a = displayedOpacity;
        setVertex(quad.bl, gradient->c0, displayedOpacity, opacityModifyRGB);
        setVertex(quad.br, gradient->c1, displayedOpacity, opacityModifyRGB);
        setVertex(quad.tl, gradient->c2, displayedOpacity, opacityModifyRGB);
        setVertex(quad.tr, gradient->c3, displayedOpacity, opacityModifyRGB);
        return;
    }
    Color4B colour(displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity);
    // The scaling is done once here, so setVertex is called with false below; passing true would
    // darken the colour twice. That path also writes the alpha, unlike the scaled gradient path.
    if (opacityModifyRGB)
        colour = Color4B(scaled(colour.r, colour.a), scaled(colour.g, colour.a), scaled(colour.b, colour.a), colour.a);
    for (V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) setVertex(*v, colour, colour.a, false);
}

// With the flag false the 255 is never used: corner colours and alphas are copied as they are.
void applyGradientCorners(SpriteQuad& quad, const GradualChangeColor& gradient) {
    setVertex(quad.bl, gradient.c0, 255, false);
    setVertex(quad.br, gradient.c1, 255, false);
    setVertex(quad.tl, gradient.c2, 255, false);
    setVertex(quad.tr, gradient.c3, 255, false);
}

void setNodeShaderKind(Node* node, int kind) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite || !sprite->getProxy()) return;
    ensureRenderGroupCommandHandlers();
    std::uint8_t* record = beginCommandRecord(*sprite->getCommandBuffer(), ShaderKindRecord::kSize, ShaderKindRecord::kId,
                                              kCommandFlagPrepass);
    // Without a record there is nothing to fill, and the twin keeps its program.
    if (!record) return;
    // The pointer is stored as NodeProxy* because the handler reads it back as that type; the cast
    // keeps both sides agreeing on the address.
    writeCommandField(record, ShaderKindRecord::kProxy, static_cast<NodeProxy*>(sprite->getProxy()));
    writeCommandField(record, ShaderKindRecord::kKind, static_cast<std::int32_t>(kind));
}

std::uint32_t RCMD_SpriteAlphaTestShader_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<NodeProxy*>(record, ShaderKindRecord::kProxy);
    if (twin && readCommandField<std::int32_t>(record, ShaderKindRecord::kKind) == kShaderKindAlphaTest)
        twin->setGLProgram(GLProgramCache::getInstance()->getGLProgram(program_key::kPositionTextureColorAlphaTestNoMV));
    return ShaderKindRecord::kSize;
}

// The tasks run before any release the caller posts later, so both objects outlive them.
void getSpriteShaderState(Sprite* sprite, ShaderState* shaderState) {
    // The shader state may be null, the sprite may not: it is dereferenced without a test.
    if (!shaderState || !sprite->getProxy()) return;
    SpriteProxy* twin = sprite->getProxy();
    // The lambda captures plain pointers and takes no reference. The program state is read when
    // the task runs, not at the time of this call.
    ThreadTaskManager::getInstance()->postRenderTask(
        [twin, shaderState] { shaderState->setProgramState(twin->getGLProgramState()); });
}

void setSpriteShaderStateToProxy(Sprite* sprite, ShaderState* shaderState) {
    if (!shaderState || !sprite->getProxy()) return;
    SpriteProxy* twin = sprite->getProxy();
    ThreadTaskManager::getInstance()->postRenderTask(
        [twin, shaderState] { twin->setGLProgramState(shaderState->getProgramState()); });
}

}  // namespace engine
