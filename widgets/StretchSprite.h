#pragma once
// What the 9- and 3-slice sprites share: a node whose picture stretches to any content size
// while its borders keep their thickness, drawn in one of two modes.
// Image mode: one shader sprite drawn through a sliced polygon (stretched, or tiled with the
// repeat flag; repeat-shader pieces take over when the tiles would pass 16-bit indices).
// Piece mode: separate pieces from sprite frames or files named by a prefix and a suffix.
// Geometry is rebuilt lazily at the next visit, and only once the textures are ready; the
// requested grey or light look waits for them too. The pieces are not children. Game thread.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "widgets/ScaleSpriteUnit.h"
#include "widgets/SliceGeometry.h"

namespace engine {

class SpriteFrame;

class StretchSprite : public Node {
public:
    // What differs between the kinds: the source file and function their sheet errors name,
    // the short tag of those messages ("S9Sprite"), the missing-frame line ("s9s SpriteFrame:%s
    // is NULL"), and whether a sheet init starts again from pending.
    struct Texts {
        const char* source;
        const char* plistCompletion;
        const char* plistTag;
        const char* missingFrame;
        bool plistResetsState;
    };
    static constexpr int kNeutralLight = 8;
    ~StretchSprite() override;

    int getResState() override { return resState_; }

    // --- image mode ---
    // From an image file, or from the cached frame of that name.
    bool initWithImageName(const std::string& name, bool repeat, bool useExistFrames);
    // Through the frame cache's resource map: its frame, else its mapped file.
    bool initWithResMap(const std::string& name, bool repeat);
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    bool applyImageSprite(ShaderSprite* sprite, const Rect& rect, bool rotated, Vec2 offset, Size originalSize,
                          const Rect& capInsets);

    // --- piece mode ---
    // Frames already in the frame cache: name up to and including its last ".", then the suffixes.
    bool initWithGroupName(const std::string& name);
    // A sheet and its image; asynchronous when the node's asynchronous flag is set.
    bool initWithPlist(const std::string& name, bool antiAlias);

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
    // The content size after the pending rebuild or layout, as the next visit would correct it.
    virtual Size getLaidOutContentSize();
    Size getOriginalSize() const { return originalSize_; }
    Size getTargetSize() const { return targetSize_; }
    void setTargetSize(Size size);

    void setGrey(bool on);
    bool isGrey() const { return effectState_ == kEffectStateGrey; }
    void setLight(int level);
    std::uint8_t getLightLevel() const { return lightLevel_; }

    ShaderSprite* getImageSprite() const { return image_; }
    ScaleSpriteUnit* getSlot(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    const std::vector<ScaleSpriteUnit*>& getPieces() const { return pieces_; }
    const std::vector<V3F_C4B_T2F>& getSliceVertices() const { return sliceVertices_; }
    const std::vector<std::uint16_t>& getSliceIndices() const { return sliceIndices_; }
    bool isImageMode() const { return imageMode_; }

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
    void setSecondDrawOrder(int order) override;
    void connectToCanvas(Node* canvas, bool recursive) override;
    void setShaderKind(int kind) override;

protected:
    StretchSprite(int centreSlot, Texts texts) : centreSlot_(centreSlot), texts_(texts) { forwardsDrawOrderKey_ = true; }
    // The image and the pieces are no children: the key reaches them here.
    void forwardDrawOrderKey(std::uint32_t key) override;

    enum EffectState { kEffectStateNone = 0, kEffectStateLight = 1, kEffectStateGrey = 2 };
    static constexpr int kMaxSlots = 9;
    static constexpr int kNoRepeat = -1;

    // A piece named prefix + suffix, its slot, its shader repeat axis and the message box
    // shown when it cannot be made.
    struct PieceName {
        const char* suffix;
        int slot;
        int repeatAxis = kNoRepeat;
        const char* message = nullptr;
    };

    // Piece mode from frames named prefix + suffix; false at the first missing one.
    virtual bool initWithFramePrefix(const std::string& prefix) = 0;
    virtual void rebuildSlices() = 0;
    virtual void layoutPieces() = 0;
    // The kind's cap insets for what was asked (the 3-slice spans its cross axis).
    virtual Rect fitCapInsets(const Rect& capInsets) const { return capInsets; }

    // Frames of the cache as pieces with anchor (0, 0), in the order given.
    bool addFramePieces(const std::string& prefix, std::initializer_list<PieceName> names, const char* missingFormat);
    // Files (or frames with useExistFrames) as repeat pieces, in the order given (the draw order).
    bool addRepeatPieces(const std::string& prefix, std::initializer_list<PieceName> names, bool useExistFrames,
                         const char* caption);
    // A repeat file's prefix: the name cut at the last of the first suffix found, else at ".png".
    static std::string repeatPrefix(const std::string& name, std::initializer_list<const char*> suffixes);
    bool addPiece(ScaleSpriteUnit* piece, int slot, int repeatAxis);
    // A repeat piece cut from the image's texture (region in points); the message box when it
    // cannot be made.
    bool addTexturePiece(const Rect& region, int slot, int repeatAxis, const char* message);
    // The piece's texture rectangle keeps its origin and takes the extent, which becomes its size.
    void lengthenPiece(int slot, float width, float height, bool rotated);
    // Rotated as the piece's own frame.
    void lengthenPiece(int slot, float width, float height);
    void placePiece(int slot, float x, float y);
    void releasePieces();
    // The content size step after the pieces were made.
    void sizeToPieces();
    void applyContentSize();
    bool updateResState();
    void finishLoad(int state);
    // The pending rebuild and layout, when loaded.
    void finishGeometry();
    // The image's slicing input; null without an image texture.
    bool sliceSource(SliceSource& source);
    // Clears the insets once, before the first rebuild of an image whose insets were never set.
    void clearInsetsOnFirstRebuild();
    // Hands the built triangles to the image.
    void setSlicedPolygon(std::vector<V3F_C4B_T2F>& vertices, std::vector<std::uint16_t>& indices);
    Color4B sliceColour() const;
    Size pieceSize(int slot) const;
    static void showMessageBox(const char* caption, const char* message);
    // A scale from a length and the extent it covers; zero for an empty extent.
    static float ratio(float length, float of) { return of > 0 ? length / of : 0; }

    ScaleSpriteUnit* slot(int s) const { return slots_[static_cast<std::size_t>(s)]; }

    Rect spriteRect_;
    bool rotated_ = false;
    Rect capInsets_;
    bool layoutDirty_ = false;
    bool sliceDirty_ = false;
    bool repeat_ = false;
    bool capInsetsApplied_ = false;
    bool imageMode_ = false;
    bool fillCentre_ = true;
    bool repeatPieces_ = false;
    bool opacityModifyRGB_ = false;
    int resState_ = 0;
    int effectState_ = kEffectStateNone;
    std::uint8_t lightLevel_ = kNeutralLight;
    Vec2 offset_;
    SpriteBlendFunc blendFunc_{1, 0};
    Size originalSize_;
    Size targetSize_;
    std::array<float, 4> insets_{};  // left, top, right, bottom
    std::string imageName_;  // as initWithImageName was asked, for the lines that name the picture
    ShaderSprite* image_ = nullptr;
    std::array<ScaleSpriteUnit*, kMaxSlots> slots_{};
    std::vector<ScaleSpriteUnit*> pieces_;
    std::vector<V3F_C4B_T2F> sliceVertices_;
    std::vector<std::uint16_t> sliceIndices_;

private:
    void enableImageMode();
    void completePlist(const std::string& plist, const std::string& base, const std::string& texturePath,
                       bool antiAlias);
    void setInset(int which, float value);
    // Insets reaching past the loaded picture would leave borders of negative size: cut to the
    // picture, with an error line naming it, its size, both insets and the script line.
    Rect capInsetsWithinPicture(const Rect& asked) const;
    void updateCapInsets();
    void applyEffectState(int state);
    bool deferringEffects() const { return isAsyncEnabled() && resState_ != 2; }
    // Runs the action on the image (when any) and every piece.
    template <class Action>
    void forEachPart(Action action);

    int centreSlot_;
    Texts texts_;
};

// new T, autoreleased, then its init with the arguments; null when the init fails (the node
// goes with the pool).
template <class T, class Init, class... A>
T* createStretchSprite(Init init, const A&... args) {
    auto* node = new T();
    node->autorelease();
    return (node->*init)(args...) ? node : nullptr;
}

}  // namespace engine
