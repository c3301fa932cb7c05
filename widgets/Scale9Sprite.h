#pragma once
// A node whose image stretches to any content size while its borders keep their thickness.
// Image mode: one shader sprite drawn through a sliced polygon (stretched, or tiled with the
// repeat flag; five repeat-shader pieces take over the edges and the centre when the tiles
// would pass 16-bit indices). Geometry is rebuilt lazily at the next visit. Game thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "spritex/ShaderSprite.h"
#include "widgets/SliceGeometry.h"

namespace engine {

class SpriteFrame;

class Scale9Sprite : public Node {
public:
    // Piece slots, in the order of the nine cells.
    enum Slot { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight, kSlots };
    static constexpr int kNeutralLight = 8;

    static Scale9Sprite* create();
    static Scale9Sprite* createWithImageName(const std::string& name, bool repeat, bool useExistFrames);
    ~Scale9Sprite() override;

    int getResState() override { return resState_; }

    // Image mode from an image file, or from the cached frame of that name.
    bool initWithImageName(const std::string& name, bool repeat, bool useExistFrames);
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    bool applyImageSprite(ShaderSprite* sprite, const Rect& rect, bool rotated, Vec2 offset, Size originalSize,
                          const Rect& capInsets);

    // Insets from the untrimmed image's top-left corner: x, y, width, height of the centre.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsWithInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    float getLeftInset() const { return insets_[0]; }
    float getTopInset() const { return insets_[1]; }
    float getRightInset() const { return insets_[2]; }
    float getBottomInset() const { return insets_[3]; }
    void setLeftInset(float v) { setInset(0, v); }
    void setTopInset(float v) { setInset(1, v); }
    void setRightInset(float v) { setInset(2, v); }
    void setBottomInset(float v) { setInset(3, v); }

    void setContentSize(Size size) override;
    // The content size after the pending rebuild, as the next visit would correct it.
    Size getLaidOutContentSize();
    Size getOriginalSize() const { return originalSize_; }
    Size getTargetSize() const { return targetSize_; }
    void setTargetSize(Size size);
    bool getIsFillCenter() const { return fillCentre_; }
    void setIsFillCenter(bool fill);

    void setGrey(bool on);
    bool isGrey() const { return effectState_ == kEffectStateGrey; }
    void setLight(int level);
    std::uint8_t getLightLevel() const { return lightLevel_; }

    ShaderSprite* getImageSprite() const { return image_; }
    const std::vector<ShaderSprite*>& getPieces() const { return pieces_; }
    const std::vector<V3F_C4B_T2F>& getSliceVertices() const { return sliceVertices_; }
    const std::vector<std::uint16_t>& getSliceIndices() const { return sliceIndices_; }

    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    using Node::visit;

    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setGlobalZOrder(float z) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;

private:
    enum EffectState { kEffectStateNone = 0, kEffectStateLight = 1, kEffectStateGrey = 2 };

    void enableImageMode();
    bool updateResState();
    void finishLoad(int state);
    void rebuildSlices();
    void makeRepeatPieces(const SliceGrid& grid);
    void fitRepeatPieces(const SliceGrid& grid);
    void releasePieces();
    void setInset(int which, float value);
    void updateCapInsets();
    void applyEffectState(int state);
    bool deferringEffects() const { return isAsyncEnabled() && resState_ != 2; }
    // Runs the action on the image (when any) and every piece.
    template <class Action>
    void forEachPart(Action action);

    Rect spriteRect_;
    bool rotated_ = false;
    Rect capInsets_;
    bool sliceDirty_ = false;
    bool repeat_ = false;
    bool capInsetsApplied_ = false;
    bool imageMode_ = false;
    bool fillCentre_ = true;
    bool opacityModifyRGB_ = false;
    int resState_ = 0;
    int effectState_ = kEffectStateNone;
    std::uint8_t lightLevel_ = kNeutralLight;
    Vec2 offset_;
    SpriteBlendFunc blendFunc_{1, 0};
    Size originalSize_;
    Size targetSize_;
    std::array<float, 4> insets_{};  // left, top, right, bottom
    ShaderSprite* image_ = nullptr;
    std::array<ShaderSprite*, kSlots> slots_{};
    std::vector<ShaderSprite*> pieces_;
    std::vector<V3F_C4B_T2F> sliceVertices_;
    std::vector<std::uint16_t> sliceIndices_;
};

}  // namespace engine
