#pragma once
// The label's render-thread twin: what record 73 last carried (colours, blend, bold, shadow,
// the page atlas twins) and the program chosen by the label's effect. Its custom command draws
// every page atlas once, after a shadow pass when the shadow is on. Render thread only.
#include <cstdint>
#include <vector>

#include "engine/2d/NodeProxy.h"
#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"
#include "engine/renderer/CustomCommand.h"

namespace engine {

class GLProgram;
class Label;
class TextureAtlasProxy;

class LabelProxy : public NodeProxy {
public:
    // From the label's posted program choice.
    void setShaderChoice(int effect, bool useA8Shader, bool useDistanceField, bool shadowEnabled);
    void updateShaderProgram();
    void addDrawCommand(const std::uint8_t* record);
    void onDraw(const dmath::Mat4& transform);

    int getEffect() const { return effect_; }
    const std::vector<TextureAtlasProxy*>& getAtlases() const { return atlases_; }

    // Cleared on the render thread when the label lets the twin go.
    Label* owner = nullptr;

private:
    void onDrawShadow(GLProgram* program, const Color4F& colour);
    void drawAtlases();

    int effect_ = 0;
    bool useA8Shader_ = false;
    bool useDistanceField_ = false;
    bool shadowEnabled_ = false;
    std::vector<TextureAtlasProxy*> atlases_;
    dmath::Mat4 shadowTransform_;
    int effectColorLocation_ = -1, useShadowLocation_ = -1, textColorLocation_ = -1;
    CustomCommand command_;
    std::uint32_t blendSrc_ = 1, blendDst_ = 771;
    Color4F textColor_{1, 1, 1, 1}, shadowColor_{1, 1, 1, 1}, effectColor_{1, 1, 1, 1};
    int labelType_ = 0;
};

std::uint32_t RCMD_LabelDraw_impl(const std::uint8_t* record);
// Game thread: installs the handler of record 73 once.
void ensureLabelCommandHandler();

}  // namespace engine
