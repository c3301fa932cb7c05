// The TrueType font atlas on DejaVu: keys of size and outline, reuse of older pages, texts
// that move whole to a new page, uploads that reach the page texture, glyphs too large for a
// page, and pages refused at the texture-unit limit.
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"
#include "tests/text/LabelFixtures.h"
#include "text/FontAtlas.h"
#include "text/TextUnicode.h"

namespace engine::testing {
namespace {

class FontAtlasTest : public LabelPixels {
protected:
    FontAtlas* atlas() {
        TTFConfig config;
        config.fontFilePath = kDejaVu;
        atlas_ = FontAtlasCache::getFontAtlasTTF(config);
        return atlas_;
    }
    // Prepares with the face set as a label sets it.
    int prepare(const std::u16string& text, int size, float outline = 0) {
        atlas_->getFreeTypeFont()->setSize(size);
        atlas_->getFreeTypeFont()->setOutlineSize(outline);
        int page = -1;
        EXPECT_TRUE(atlas_->prepareLetterDefinitions(text, page, size, outline));
        return page;
    }
    void TearDown() override {
        FontAtlasCache::releaseFontAtlas(atlas_);
        LabelPixels::TearDown();
    }
    FontAtlas* atlas_ = nullptr;
};

TEST(FontLetterKey, KeepsSixteenBitSizesAndQuantisesOutlines) {
    // Size 300 is not size 44, though the hash (of the low byte) is the same.
    EXPECT_FALSE(FontLetterKey(65, 300, 0) == FontLetterKey(65, 44, 0));
    EXPECT_EQ(FontLetterKeyHash()(FontLetterKey(65, 300, 0)), FontLetterKeyHash()(FontLetterKey(65, 44, 0)));
    // Outline sizes closer than 1/128 pixel are one key with one hash.
    EXPECT_TRUE(FontLetterKey(65, 20, 1.0f) == FontLetterKey(65, 20, 1.0f + 1e-6f));
    EXPECT_EQ(FontLetterKeyHash()(FontLetterKey(65, 20, 1.0f)), FontLetterKeyHash()(FontLetterKey(65, 20, 1.0f + 1e-6f)));
    EXPECT_FALSE(FontLetterKey(65, 20, 1.0f) == FontLetterKey(65, 20, 1.25f));
    EXPECT_FALSE(FontLetterKey(65, 20, 0) == FontLetterKey(66, 20, 0));
}

TEST_F(FontAtlasTest, SizesAndOutlinesMakeSeparateDefinitions) {
    ASSERT_NE(atlas(), nullptr);
    prepare(u"ab", 20);
    EXPECT_EQ(atlas_->definitionCount(), 2u);
    prepare(u"ab", 30);
    EXPECT_EQ(atlas_->definitionCount(), 4u);
    prepare(u"ab", 20, 2);
    EXPECT_EQ(atlas_->definitionCount(), 6u);
    FontLetterDefinition plain, twenty, outlined;
    ASSERT_TRUE(atlas_->getLetterDefinitionForChar('a', plain, 0, 30, 0));
    ASSERT_TRUE(atlas_->getLetterDefinitionForChar('a', twenty, 0, 20, 0));
    ASSERT_TRUE(atlas_->getLetterDefinitionForChar('a', outlined, 0, 20, 2));
    EXPECT_GT(plain.width, twenty.width);
    EXPECT_FALSE(twenty.outline.has_value());
    ASSERT_TRUE(outlined.outline.has_value());
    EXPECT_GT(outlined.outline->width, outlined.width);
    // Glyph rows are freed once uploaded.
    EXPECT_TRUE(outlined.bitmap.empty());
    // A space takes no page space but is valid.
    prepare(u" ", 20);
    FontLetterDefinition space;
    EXPECT_TRUE(atlas_->getLetterDefinitionForChar(' ', space, 0, 20, 0));
    EXPECT_FLOAT_EQ(space.width, 0);
    EXPECT_GT(space.xAdvance, 0);
}

TEST_F(FontAtlasTest, OverflowMovesTheWholeTextAndOlderPagesAreReused) {
    ASSERT_NE(atlas(), nullptr);
    const std::u16string first = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_EQ(prepare(first, 200), 0);
    const std::u16string second = u"ABabcdefghijklmnopqrstuvwxyz0123456789";
    EXPECT_EQ(prepare(second, 200), 1);
    FontLetterDefinition onOld, onNew;
    EXPECT_TRUE(atlas_->getLetterDefinitionForChar('A', onOld, 0, 200, 0));
    EXPECT_TRUE(atlas_->getLetterDefinitionForChar('A', onNew, 1, 200, 0));
    EXPECT_TRUE(atlas_->getLetterDefinitionForChar('z', onNew, 1, 200, 0));
    EXPECT_FALSE(atlas_->getLetterDefinitionForChar('z', onOld, 0, 200, 0));
    ASSERT_NE(atlas_->getTexture(1), nullptr);
    // A text held whole by page 0 uses it without rendering anything.
    const std::size_t defined = atlas_->definitionCount();
    EXPECT_EQ(prepare(u"CAB", 200), 0);
    EXPECT_EQ(atlas_->definitionCount(), defined);
    EXPECT_EQ(atlas_->getCurrentPage(), 1);
}

TEST_F(FontAtlasTest, GlyphsLargerThanAPageTakeNoSpace) {
    ASSERT_NE(atlas(), nullptr);
    EXPECT_EQ(prepare(u"W", 1400), 0);
    FontLetterDefinition w;
    EXPECT_FALSE(atlas_->getLetterDefinitionForChar('W', w, 0, 1400, 0));
    EXPECT_FLOAT_EQ(w.width, 0);
    // The page goes on as before.
    EXPECT_EQ(prepare(u"ab", 20), 0);
    FontLetterDefinition a;
    EXPECT_TRUE(atlas_->getLetterDefinitionForChar('a', a, 0, 20, 0));
    EXPECT_FLOAT_EQ(a.U, 0);
    EXPECT_FLOAT_EQ(a.V, 0);
}

TEST_F(FontAtlasTest, UploadedRowsReachThePageTexture) {
    Label* label = ttfLabel("I", 30);
    ASSERT_NE(label, nullptr);
    label->setPosition(10, -12);
    drawFrames();
    // The stem of the I in white, nothing beside it.
    EXPECT_GT(countPixels(10, 0, 30, 48, [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }), 40);
    EXPECT_EQ(countPixels(32, 0, 64, 48, [](Pixel p) { return p.r > 0; }), 0);
}

TEST_F(FontAtlasTest, PagesBeyondTheTextureUnitsAreRefused) {
    ProbeAnswers answers = readDriverAnswers();
    answers.maxCombinedTextureUnits = 1;
    probeConfigurationWith(answers);
    setDebugCheckEnabled(true);
    CapturedErrors errors;
    Label* first = ttfLabel("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 200);
    first->getContentSize();
    Label* second = ttfLabel("abcdefghijklmnopqrstuvwxyz0123456789", 200);
    second->setPosition(0, 0);
    first->setVisible(false);
    drawFrames();
    EXPECT_EQ(second->getPageIndex(), 1);
    EXPECT_EQ(errors.count("Engine: WARNING: Texture (1 ) is more than the supported 1"), 1) << errors.joined();
    EXPECT_EQ(errors.count("Label: the font atlas has no page 1"), 1) << errors.joined();
    // The refused page draws nothing.
    EXPECT_EQ(countPixels(0, 0, 64, 48, [](Pixel p) { return p.r > 0; }), 0);
    setDebugCheckEnabled(false);
    probeConfigurationWith(readDriverAnswers());
}

}  // namespace
}  // namespace engine::testing
