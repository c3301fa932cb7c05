#pragma once
// The engine's general text node (the kit's Label, changed): one string from a TrueType font
// (glyphs in a shared FontAtlas), a bitmap font, a character map, or the system font (one text
// texture, LabelSystemFont.cpp). The text is held as UTF-16 and laid out by code point (a
// surrogate pair is one letter, at its first unit's index); every letter comes from one atlas
// page (the label's page index). TrueType labels re-size the shared face before their
// glyphs are prepared; outlined glyphs are separate quads under each letter; a two-colour
// gradient can colour the letters; the anchor point is the bottom-left corner.
//
// Layout (LabelLayout.cpp) fills one SpriteBatchNode per atlas page with letter quads; drawing
// (LabelDraw.cpp) writes record 73 for the twin, LabelProxy, which draws the page atlases with
// the label programs, except that bitmap-font and character-map labels without shadow let their
// page nodes draw themselves. Effects are in LabelEffects.cpp. Game thread.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Fence.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/TextureText.h"
#include "text/FontAtlasCache.h"

namespace engine {

class DrawNode;
class EventListenerCustom;
class FontAtlas;
class LabelBatchNode;
class LabelProxy;
class RenderTexture;
class SpriteBatchNode;
class TextureAtlas;
struct FontLetterDefinition;

// A letter handed to scripts: it writes its quad straight into its page's atlas.
class LabelLetter : public Sprite {
public:
    static LabelLetter* create();
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    void setVisible(bool visible) override;
    void draw(const Mat4&, std::uint32_t) override {}
    void updateTransform() override;
    void updateColor() override;
    void setAtlas(TextureAtlas* atlas) { atlas_ = atlas; }
    TextureAtlas* getAtlas() const { return atlas_; }
    bool isLetterVisible() const { return letterVisible_; }

private:
    TextureAtlas* atlas_ = nullptr;
    bool letterVisible_ = true;
};

class Label : public Node {
public:
    enum Type : int { kTTF = 0, kBMFont = 1, kCharMap = 2, kSystemFont = 3 };
    enum Effect : int {
        kNormal = 0, kOutline = 1, kShadow = 2, kGlow = 3, kItalics = 4, kBold = 5,
        kUnderline = 6, kStrikethrough = 7, kAll = 8
    };
    enum HAlign : int { kLeft = 0, kHCenter = 1, kRight = 2 };
    enum VAlign : int { kTop = 0, kVCenter = 1, kBottom = 2 };

    struct LetterInfo {
        char32_t code = 32;
        bool valid = false;
        float positionX = 0, positionY = 0;
        int atlasIndex = -1;
        int shadowIndex = -1;
        int outlineIndex = -1;
        int lineIndex = -1;
    };

    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                Size dimensions = {}, int hAlignment = kLeft, int vAlignment = kTop);
    Label(int hAlignment = kLeft, int vAlignment = kTop);
    ~Label() override;

    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                     int hAlignment, int vAlignment);
    bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }
    int getResState() override { return resState_; }
    std::string getDescription() const override;

    // --- font sources ---
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return fontConfig_; }
    bool setBMFontFilePath(const std::string& path, Vec2 imageOffset = {}, float fontSize = 0);
    bool setCharMap(const std::string& plistFile);
    bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar);
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return systemFont_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return systemFontSize_; }
    void requestSystemFontRefresh() { systemFontDirty_ = true; }
    void setFontAtlas(FontAtlas* atlas, bool distanceField = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return fontAtlas_; }
    int getLabelType() const { return labelType_; }

    // --- text and layout ---
    virtual void setString(const std::string& text);
    const std::string& getString() const { return utf8Text_; }
    const std::u16string& getUTF16String() const { return utf16Text_; }
    int getStringLength();
    void setAlignment(int h, int v);
    int getHorizontalAlignment() const { return hAlignment_; }
    int getVerticalAlignment() const { return vAlignment_; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return labelDimensions_; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setLineSpacing(float spacing);
    void setAdditionalKerning(float kerning);
    float getRenderingFontSize() const;
    int getNumberOfLines() const { return numberOfLines_; }
    int getPageIndex() const { return pageIndex_; }
    const std::vector<LetterInfo>& getLettersInfo() const { return lettersInfo_; }
    const std::vector<float>& getLinesWidth() const { return linesWidth_; }
    const std::vector<float>& getLinesOffsetX() const { return linesOffsetX_; }
    float getLetterOffsetY() const { return letterOffsetY_; }
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return batchNodes_; }
    LabelProxy* getProxy() const { return proxy_; }
    // System-font text: the sprite showing it, and its texture (null without one).
    Sprite* getTextSprite() const { return textSprite_; }
    Texture2D* getTextSpriteTexture() const;
    void setTextSpriteTexture(Texture2D* texture);

    virtual void updateContent();
    virtual bool alignText();
    LabelLetter* getLetter(int index);

    // --- colours ---
    virtual void setTextColor(const Color4B& colour);
    const Color4B& getTextColor() const { return textColor_; }
    void setGradualChangeColor(const Color4B& start, const Color4B& end);
    void setGradualChangeHorizontal(bool horizontal);
    bool isGradientEnabled() const { return gradientEnabled_; }
    bool isOneLetterPerLine() const { return oneLetterPerLine_; }
    void updateColor() override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setBlendFunc(const SpriteBlendFunc& blend);
    const SpriteBlendFunc& getBlendFunc() const { return blend_; }

    // --- effects (LabelEffects.cpp) ---
    void enableShadow(const Color4B& colour, Size offset, float blurRadius = 0);
    void enableOutline(const Color4B& colour, float size);
    void enableGlow(const Color4B& colour);
    void disableGlow(const Color4B& colour);
    void disableOutline();
    void disableShadow();
    void enableBold();
    void enableStrikethrough();
    void enableUnderline();
    void disableUnderline();
    void disableEffect(int effect);
    void disableAllEffects() { disableEffect(kAll); }
    int getCurrentEffect() const { return currentEffect_; }
    const Color4F& getEffectColor() const { return effectColor_; }
    float getOutlineSize() const { return outlineSize_; }
    bool isShadowEnabled() const { return shadowEnabled_; }
    bool isBoldEnabled() const { return boldEnabled_; }
    DrawNode* getUnderlineNode() const { return underlineNode_; }
    void updateShaderProgram();

    // --- system-font text (LabelSystemFont.cpp) ---
    FontDefinition getFontDefinition() const;
    void setFontDefinition(const FontDefinition& definition);
    const FontDefinition& getStoredFontDefinition() const { return fontDefinition_; }
    // Carried into the text definition; set by the LabelTTF wrapper.
    void setSystemFontMultiLine(bool on);
    void setSystemFontUnderline(bool on);
    Sprite* getPendingTextSprite() const { return pendingTextSprite_; }
    Sprite* getShadowNode() const { return shadowNode_; }
    RenderTexture* getOutlineRenderTexture() const { return outlineTexture_; }

    // --- batch mode (LabelBatched.cpp) ---
    // TrueType labels only; nested labels join too. There is no way back.
    void setLabelBatchNode(LabelBatchNode* node);
    bool isBatchMode() const { return batchNode_ != nullptr; }
    LabelBatchNode* getLabelBatchNode() const { return batchNode_; }
    const Mat4& getBatchTransform() const { return *batchTransform_; }
    void setBatchTransform(const Mat4& transform);
    void visitBatched(const Mat4& parentTransform, std::uint32_t parentFlags);
    void updateContentBatched();
    bool alignTextBatched();
    bool updateQuadsBatched();
    // The batch node removed quads: the label's own (start is its first) or earlier ones.
    void onQuadsRemoved(int start, int count);
    int getFirstQuadIndex() const { return firstBatchQuadIndex_; }
    int getBatchQuadCount() const { return batchQuadCount_; }

    // --- node ---
    Size getContentSize() const override;
    Rect getBoundingBox() const override;
    void setGlobalZOrder(float z) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void draw(const Mat4& transform, std::uint32_t flags) override;

private:
    friend class LabelLayout;
    void reset();
    bool setTTFConfigInternal(const TTFConfig& config);
    // Takes a bitmap-font or character-map atlas from the cache; none resets the label.
    bool useNonTrueTypeAtlas(FontAtlas* atlas, int type);
    // Switches the TrueType configuration's distance field (outline off) when it differs.
    void setDistanceField(bool on);
    void releaseBatchNodes();
    void releaseFontAtlas();
    void onFontAtlasPurged(void* atlas);
    void onFontAtlasReset(void* atlas);
    bool makeBatchNodes();
    int letterKeySize() const;
    float letterKeyOutline() const;
    // Sets the shared face to this label's size and outline, then reads the line height and
    // the kerning at that size.
    void readFontAtLabelSize(float outline);
    // Valid definitions only, under the key of the last layout.
    const FontLetterDefinition* findDefinition(char32_t code) const;
    // A layout pass looks each letter up several times (word measure, placement, quad); while
    // one runs, answers found are kept by the code's low byte, as the atlas does not change.
    struct LetterMemo {
        char32_t code;
        bool found;
        const FontLetterDefinition* definition;
    };
    class LayoutPass {
    public:
        static constexpr std::size_t kSlots = 256;
        explicit LayoutPass(Label& label) : label_(label), previous_(label.letterMemo_) {
            memos_.fill({0, false, nullptr});
            label.letterMemo_ = memos_.data();
        }
        ~LayoutPass() { label_.letterMemo_ = previous_; }
        LayoutPass(const LayoutPass&) = delete;
        LayoutPass& operator=(const LayoutPass&) = delete;

    private:
        Label& label_;
        LetterMemo* previous_;
        std::array<LetterMemo, kSlots> memos_;
    };
    LetterMemo* letterMemo_ = nullptr;
    bool multilineTextWrap(bool byWord);
    int firstWordLength(int start, int length);
    void recordLetterInfo(float x, float y, char32_t code, int index, int line);
    void recordPlaceholderInfo(int index, char32_t code);
    void computeAlignmentOffset();
    bool updateQuads();
    void updateLabelLetters();
    void drawUnderlines();
    void updateShadowTransform(const Mat4& parentTransform, std::uint32_t flags);
    // The colours of the letters' quads, their outline quads, the shadow pass and a batched
    // shadow's quads, each faded by the displayed opacity.
    Color4B letterColour() const;
    Color4B outlineColour() const;
    Color4F shadowPassColour() const;
    Color4B shadowQuadColour() const;
    float letterScale() const;
    void placeLetter(LabelLetter* letter, const LetterInfo& info, const FontLetterDefinition& d);
    // Per pass: the page texture's size and the scales every letter's quad takes.
    struct QuadFrame {
        float contentScale, textureWide, textureHigh, letterScale;
    };
    QuadFrame quadFrame(const Texture2D& texture) const;
    // A letter's texture rectangle clipped to the label and its top-left corner in label space.
    struct LetterPlace {
        Rect rect;
        float x, y;
        const FontLetterDefinition* definition;
        bool hasRing;
    };
    bool findLetterPlace(const QuadFrame& frame, const LetterInfo& info, LetterPlace& place) const;
    // The corners and texture coordinates of the main (or outline) quad; colours are the caller's.
    void writeLetterQuad(const QuadFrame& frame, const LetterPlace& place, bool ring, V3F_C4B_T2F_Quad& quad) const;
    // The letter's main quad (and outline quad) in label space, clipped; false when empty.
    bool letterQuads(const QuadFrame& frame, const LetterInfo& info, V3F_C4B_T2F_Quad& main,
                     V3F_C4B_T2F_Quad& ring, bool& hasRing) const;
    std::uint32_t processBatchedFlags(const Mat4& parentTransform, std::uint32_t parentFlags);
    void buildBatchQuads();
    void releaseSystemFontSprites();
    void dropSystemFontEffects();
    void failSystemFontText();
    void createSpriteForSystemFont(const FontDefinition& definition);
    void createShadowSpriteForSystemFont();
    void onTextSpriteReady(Sprite* sprite);
    void buildOutlineTexture(std::uint32_t flags);
    void drawTextSprite(std::uint32_t flags);

    struct BatchQuads {
        V3F_C4B_T2F_Quad main{}, shadow{}, outline{};
    };
    LabelBatchNode* batchNode_ = nullptr;
    std::unique_ptr<Mat4> batchTransform_;
    bool batchTransformDirty_ = false;
    int batchQuadCount_ = 0;
    int firstBatchQuadIndex_ = -1;
    std::vector<BatchQuads> batchQuads_;
    int pageIndex_ = -1;
    int layoutKeySize_ = 0;
    float layoutKeyOutline_ = 0;
    int labelType_ = kSystemFont;
    std::u16string utf16Text_;
    std::string utf8Text_;
    int numberOfLines_ = 0;
    std::string bmFontPath_;
    TTFConfig fontConfig_;
    float outlineSize_ = 0;
    std::string systemFont_ = "Helvetica";
    float systemFontSize_ = 12;
    FontAtlas* fontAtlas_ = nullptr;
    std::vector<SpriteBatchNode*> batchNodes_;
    std::vector<LetterInfo> lettersInfo_;
    Color4B gradientStart_{255, 255, 255, 255}, gradientEnd_{255, 255, 255, 255};
    bool oneLetterPerLine_ = false;
    bool gradientEnabled_ = false;
    bool gradientHorizontal_ = false;
    int lengthOfString_ = 0;
    float lineHeight_ = 0, lineSpacing_ = 0, additionalKerning_ = 0;
    std::vector<int> horizontalKernings_;
    float maxLineWidth_ = 0;
    Size labelDimensions_;
    float labelWidth_ = 0, labelHeight_ = 0;
    int hAlignment_ = kLeft, vAlignment_ = kTop;
    float textDesiredHeight_ = 0;
    std::vector<float> linesWidth_, linesOffsetX_;
    float letterOffsetY_ = 0, tailoredTopY_ = 0, tailoredBottomY_ = 0;
    int currentEffect_ = kNormal;
    Color4F effectColor_{0, 0, 0, 1};
    Color4B textColor_{255, 255, 255, 255};
    Color4F textColorF_{1, 1, 1, 1};
    Mat4 shadowTransform_;
    Size shadowOffset_;
    Color4F shadowColorF_{0, 0, 0, 1};
    Color3B shadowColor_{0, 0, 0};
    std::uint8_t shadowOpacity_ = 255;
    float shadowBlurRadius_ = 0;
    SpriteBlendFunc blend_{1, 771};
    std::map<int, LabelLetter*> letters_;
    EventListenerCustom* purgeListener_ = nullptr;
    EventListenerCustom* resetListener_ = nullptr;
    float bmFontSize_ = -1, bmFontScale_ = 1;
    float requestedFontSize_ = 0;
    DrawNode* underlineNode_ = nullptr;
    bool contentDirty_ = false;
    bool textColorDirty_ = true;
    bool systemFontDirty_ = false;
    bool lineBreakWithoutSpaces_ = false;
    bool useDistanceField_ = false;
    bool useA8Shader_ = false;
    bool shadowDirty_ = false;
    bool shadowEnabled_ = false;
    bool insideBounds_ = true;
    bool opacityModifyRGB_ = false;
    bool boldEnabled_ = false;
    bool strikethroughEnabled_ = false;
    bool missingPageLogged_ = false;
    int resState_ = 2;
    Sprite* textSprite_ = nullptr;
    Sprite* pendingTextSprite_ = nullptr;
    Sprite* shadowNode_ = nullptr;
    RenderTexture* outlineTexture_ = nullptr;
    FontDefinition fontDefinition_;
    bool systemFontMultiLine_ = true;
    bool systemFontUnderline_ = false;
    bool blendDirty_ = false;
    LabelProxy* proxy_ = nullptr;
    RenderFence fence_;
};

}  // namespace engine
