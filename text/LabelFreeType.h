#pragma once
// A text node whose letters are FreeType glyphs kept in a shared glyph atlas: one line of text
// laid out horizontally, vertically or at positions the scripts choose, with an optional stroke
// (outline glyphs under the text), shadow (a copy of the letters under everything) and
// two-colour gradient, per-character queries, a process-wide pre-load buffer that keeps glyphs
// resident and a process-wide script callback told how the last text's glyphs were made. When
// the font's shared atlas is full the label moves to a stand-alone atlas of its own.
//
// Drawing: a visit with dirty flags ships the quads (shadow, stroke, text) to the twin in a
// data block; every draw writes record 150. Game thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Fence.h"
#include "text/FreeTypeAtlas.h"

namespace engine {

namespace Python {
class CallableObject;
}
class LabelFreeTypeProxy;

class LabelFreeType : public Node {
public:
    enum Dirty : int { kDirtyLetters = 1, kDirtyColors = 2, kDirtyShadow = 4, kDirtyStroke = 8 };
    enum Layout : int { kHorizontal = 0, kVertical = 1, kCustom = 2 };

    struct Gradient {
        Color4B start{255, 255, 255, 255};
        Color4B end{255, 255, 255, 255};
        bool enabled = false;
        bool horizontal = false;
        float span = 0;
        float difference[4] = {1, 1, 1, 1};
    };

    static LabelFreeType* create();
    ~LabelFreeType() override;

    bool init() override;
    bool initWithFreeType(const std::string& text, const std::string& fontName, float fontSize, int layout);
    void setString(const std::string& text);
    const std::string& getString() const { return textUtf8_; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }

    void setLayout(int mode);
    int getLayout() const { return layout_; }
    void setGap(float gap);
    float getGap() const { return gap_; }
    void setOrigin(float x, float y);
    Vec2 getOrigin() const { return origin_; }

    Vec2 getCharacterAdvance(int index) const;
    Vec2 getCharacterSize(int index) const;
    bool getCharacterOrigin(int index, float& x, float& y) const;
    void setCharacterOrigin(int index, float x, float y);
    // Triples of (index, x, y).
    void setCharactersOrigin(const std::vector<float>& values);

    void enableStroke(const Color4B& colour, float size);
    void disableStroke();
    void enableShadow(Vec2 offset, const Color4B& colour, float blur);
    void disableShadow();
    void setGradualChangeColor(const Color4B& start, const Color4B& end);
    void setGradualChangeHorizontal(bool horizontal);
    bool initGradualChangeStruct(bool enabled);
    const Gradient* getGradient() const { return gradient_.get(); }

    void updateColor() override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setContentSize(Size size) override;
    void setBlendFunc(const SpriteBlendFunc& blend) { blend_ = blend; }
    const SpriteBlendFunc& getBlendFunc() const { return blend_; }
    Rect getBoundingBox() const override;
    Rect getBoundingBoxInWorldSpace() const override;

    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    int getLastCreateState() const { return lastCreateState_; }
    int getDirtyFlags() const { return dirty_; }
    const LetterMap& mainLetters() const { return letters_; }
    const LetterMap& shadowLetters() const { return shadowLetters_; }
    const LetterMap& strokeLetters() const { return strokeLetters_; }
    const GlyphAtlas* standaloneAtlas() const { return standalone_.get(); }
    FreeTypeAtlas* getFreeTypeAtlas() const { return atlas_; }
    LabelFreeTypeProxy* getProxy() const { return proxy_; }

    // Process-wide.
    static void preLoadBuffer(const std::string& text, const std::string& fontName, float fontSize, float outlineSize);
    static void clearPreLoadBuffer();
    static std::size_t preLoadBufferSize();
    static bool getCharacterAlignParam(std::vector<float>& out, const std::string& text, const std::string& fontName,
                                       float fontSize);
    // A null holder is refused (reported) and the old one kept.
    static void setLabelCreateStateCallBack(std::unique_ptr<Python::CallableObject> callback);
    static void clearLabelCreateStateCallBack();

private:
    void emptyLetters();
    void readMetrics();
    void buildLetters();
    void buildStandalone(float multiplier);
    // Main letters made: report, kerning, layout, shadow and stroke; false when the stroke
    // letters did not fit.
    bool finishLetters(GlyphAtlas* atlas);
    void reportCreateState();
    void layOutMain();
    void layOutAll();
    void follow(LetterMap& letters);
    void updateBounds();
    void updateSpan();
    void updateSize();
    void saveCustomPositions();
    Rect textBounds(bool withStroke, bool withShadow) const;
    static void placeLetter(FreeTypeLetter& letter, float penX, float penY);
    void shipQuads();
    void writeQuad(std::uint8_t* target, const FreeTypeLetter& letter, const Color4B (&corners)[4]) const;

    std::string fontName_;
    float fontSize_ = 15;
    std::u32string text_;  // code points: a pair of UTF-16 units is one letter
    std::string textUtf8_;
    bool shadowEnabled_ = false;
    Vec2 shadowOffset_;
    float shadowBlur_ = 0;
    Color4B shadowColor_{0, 0, 0, 255};
    bool strokeEnabled_ = false;
    Color4B strokeColor_{0, 0, 0, 255};
    float strokeSize_ = 0;
    Color4B textColor_{255, 255, 255, 255};
    SpriteBlendFunc blend_{770, 771};
    LetterMap letters_, shadowLetters_, strokeLetters_;
    float gap_ = 0;
    std::map<int, int> kerning_;
    float ascender_ = 0, descent_ = 0, lineHeight_ = 0, maxAdvance_ = 0;
    Vec2 origin_;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    FreeTypeAtlas* atlas_ = nullptr;
    std::unique_ptr<GlyphAtlas> standalone_;
    std::unique_ptr<Gradient> gradient_;
    int dirty_ = 0;
    int lastCreateState_ = 0;
    int layout_ = kHorizontal;
    std::vector<float> savedPens_;
    bool transformChanged_ = true;
    LabelFreeTypeProxy* proxy_ = nullptr;
    RenderFence fence_;
};

// Game thread: the handler of record 150 on the running render thread and on any started later.
void ensureLabelFreeTypeCommandHandler();

}  // namespace engine
