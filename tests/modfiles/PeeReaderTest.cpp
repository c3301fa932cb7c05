// Pee text read into its record: every attribute key, the block versions, the token rules, the
// texture paths and refused paths.
#include "effects/EffectShaderCache.h"
#include "engine/base/HashResName.h"
#include "files/TextureExtension.h"
#include "modfiles/PeeReader.h"
#include "tests/modfiles/PeeKeys.h"
#include "tests/support/CapturedErrors.h"
#include "utils/TextTokenReader.h"

#include <functional>
#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::CapturedErrors;
namespace keys = pee_keys;

std::string tok(const keys::Key& key) { return std::string(" ") + key.token + " "; }

class PeeText : public ::testing::Test {
protected:
    void SetUp() override { Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath("eff/"); }
    bool parse(const std::string& text, int version = -1) {
        CTextTokenReader reader(text);
        return pee.parse(reader, version);
    }
    CPeeReader pee;
};

TEST(PeeKeys, TokensHashToTheirKeys) {
    for (const keys::Key& key : keys::kAll) EXPECT_EQ(HashResName(key.token), key.hash) << key.token;
}

TEST_F(PeeText, EveryAttributeSetsItsField) {
    struct Case {
        std::string attribute;
        std::function<void(const CPeeReader&)> check;
    } cases[] = {
        {tok(keys::kTexture) + "tex\\body.png",
         [](const CPeeReader& p) {
             EXPECT_EQ(p.diffuseTexture, "eff/tex/body.png");
             EXPECT_EQ(p.normalTexture, "eff/tex/body_n.png");
         }},
        {tok(keys::kBlendMode) + "3", [](const CPeeReader& p) { EXPECT_EQ(p.uvAniBlendMode, 3); }},
        {tok(keys::kWrap) + "1", [](const CPeeReader& p) { EXPECT_EQ(p.wrapMode, 1); }},
        {tok(keys::kCastShadow), [](const CPeeReader& p) { EXPECT_TRUE(p.castShadow); }},
        {tok(keys::kLoop) + "3 -1",
         [](const CPeeReader& p) {
             EXPECT_EQ(p.uvAniLoop[0], 3);
             EXPECT_EQ(p.uvAniLoop[1], -1);
         }},
        {tok(keys::kRepeat) + "2.5 0.5",
         [](const CPeeReader& p) {
             EXPECT_FLOAT_EQ(p.uvAniRepeat[0], 2.5f);
             EXPECT_FLOAT_EQ(p.uvAniRepeat[1], 0.5f);
         }},
        {tok(keys::kSpeedMask) + "10 -4 fx\\mask",
         [](const CPeeReader& p) {
             EXPECT_EQ(p.uvAniSpeed[0], 10);
             EXPECT_EQ(p.uvAniSpeed[1], -4);
             EXPECT_EQ(p.uvAniMaskTexture, "eff/fx/mask.png");
             EXPECT_TRUE(p.hasUVAni());
             EXPECT_FALSE(p.hasMaskedUVAni());
         }},
        {tok(keys::kNoDepthWrite), [](const CPeeReader& p) { EXPECT_TRUE(p.noForceDepthWrite); }},
        {tok(keys::kSpeed) + "0 7",
         [](const CPeeReader& p) {
             EXPECT_EQ(p.uvAniSpeed[1], 7);
             EXPECT_TRUE(p.hasUVAni());
         }},
        {tok(keys::kMasked) + "c.tga m 5 6",
         [](const CPeeReader& p) {
             EXPECT_EQ(p.uvAniColorTexture, "eff/c.tga");
             EXPECT_EQ(p.uvAniMaskTexture, "eff/m.png");
             EXPECT_EQ(p.uvAniSpeed[0], 5);
             EXPECT_EQ(p.uvAniSpeed[1], 6);
             EXPECT_TRUE(p.hasMaskedUVAni());
         }},
        {tok(keys::kSpeedDivisor) + "2", [](const CPeeReader& p) { EXPECT_DOUBLE_EQ(p.uvAniSpeedScale, 0.00005); }},
        {tok(keys::kSpeedDivisor) + "0", [](const CPeeReader& p) { EXPECT_DOUBLE_EQ(p.uvAniSpeedScale, 0.0001); }},
        {tok(keys::kSpeedDivisor) + "-3", [](const CPeeReader& p) { EXPECT_DOUBLE_EQ(p.uvAniSpeedScale, 0.0001); }},
        {tok(keys::kSpace) + "1", [](const CPeeReader& p) { EXPECT_EQ(p.uvAniSpace, 1); }},
        {tok(keys::kOffset) + "0.25 -1",
         [](const CPeeReader& p) {
             EXPECT_FLOAT_EQ(p.uvAniOffset[0], 0.25f);
             EXPECT_FLOAT_EQ(p.uvAniOffset[1], -1.f);
         }},
        {tok(keys::kRenderStyle) + "glow", [](const CPeeReader& p) { EXPECT_EQ(p.renderStyle, "glow"); }},
        {tok(keys::kNoOutline), [](const CPeeReader& p) { EXPECT_FALSE(p.keepOutline); }},
        {tok(keys::kEdge) + "255 0 0 255 0 255 0 255 2.0",
         [](const CPeeReader& p) {
             EXPECT_TRUE(p.edgeEffect);
             const std::vector<float> expected{1, 0, 0, 1, 0, 1, 0, 1, 2};
             EXPECT_EQ(p.extraAttributes.at(CPeeReader::kEdgeEffectKey), expected);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        CPeeReader fresh;
        CTextTokenReader reader("8 mesh 1" + c.attribute);
        CapturedErrors errors;
        ASSERT_TRUE(fresh.parse(reader, -1));
        EXPECT_EQ(fresh.name, "mesh");
        EXPECT_EQ(fresh.rootPath, "eff/");
        c.check(fresh);
        EXPECT_TRUE(reader.AtEnd()) << "every value read";
        EXPECT_TRUE(errors.lines().empty()) << errors.joined();
    }
}

TEST_F(PeeText, ValuelessAndUnusedKeysReadTheirTokensOnly) {
    const std::string text = "8 m 5" + tok(keys::kUnusedInt) + "9" + tok(keys::kUnusedFour) + "1 2 3 4" +
                             tok(keys::kNothing) + tok(keys::kNothingToo) + tok(keys::kUnusedFourToo) + "1 2 3 4";
    CapturedErrors errors;
    ASSERT_TRUE(parse(text + tok(keys::kWrap) + "1"));
    EXPECT_EQ(pee.wrapMode, 0) << "the count stops before the sixth attribute";
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
    EXPECT_FALSE(pee.hasUVAni());
}

// A later edge replaces the earlier one's values whole, also when the text ends inside it (the
// missing numbers read as the reader's sentinels).
TEST_F(PeeText, ALaterEdgeReplacesTheEarlierValues) {
    ASSERT_TRUE(parse("8 m 3" + tok(keys::kEdge) + "255 255 255 255 255 255 255 255 9.5" + tok(keys::kEdge) +
                      "0 51 102 255 255 0 0 0 0.5" + tok(keys::kWrap) + "2"));
    const std::vector<float> later{0, 0.2f, 0.4f, 1, 1, 0, 0, 0, 0.5f};
    EXPECT_EQ(pee.extraAttributes.at(CPeeReader::kEdgeEffectKey), later);
    EXPECT_EQ(pee.extraAttributes.size(), 1u);
    EXPECT_EQ(pee.wrapMode, 2);

    ASSERT_TRUE(parse("8 m 2" + tok(keys::kEdge) + "255 0 0 255 0 255 0 255 2.0" + tok(keys::kEdge) + "510"));
    const float missing = float(CTextTokenReader::kMissingInt / 255.0);
    const std::vector<float> cut{2, missing, missing, missing, missing, missing, missing, missing,
                                 CTextTokenReader::kMissingFloat};
    EXPECT_EQ(pee.extraAttributes.at(CPeeReader::kEdgeEffectKey), cut);
}

TEST_F(PeeText, DefaultsWithoutAttributes) {
    ASSERT_TRUE(parse("8 plain 0"));
    EXPECT_FALSE(pee.noForceDepthWrite);
    EXPECT_TRUE(pee.keepOutline);
    EXPECT_FALSE(pee.castShadow);
    EXPECT_FALSE(pee.hasUVAni());
    EXPECT_EQ(pee.wrapMode, 0);
    EXPECT_EQ(pee.uvAniLoop[0], -1);
    EXPECT_FLOAT_EQ(pee.uvAniRepeat[1], 1);
    EXPECT_FALSE(pee.loaded) << "only the cache marks a pee loaded";
}

TEST_F(PeeText, UnknownKeysAndShortCountsAreLoggedOrStopped) {
    {
        CapturedErrors errors;
        ASSERT_TRUE(parse("8 m 2 mystery" + tok(keys::kWrap) + "1"));
        EXPECT_EQ(errors.count("ERROR: unsupport pee attribute:" + std::to_string(HashResName("mystery")) +
                               ", Please update Engine to support this pee!"),
                  1)
            << errors.joined();
        EXPECT_EQ(pee.wrapMode, 1) << "the next token is the next key";
    }
    for (const char* text : {"8 m 40", "8 m", "8 m -2"}) {
        CPeeReader fresh;
        CTextTokenReader reader(text);
        CapturedErrors errors;
        EXPECT_TRUE(fresh.parse(reader, -1)) << text;
        EXPECT_TRUE(errors.lines().empty()) << text << ": " << errors.joined();
    }
}

TEST_F(PeeText, VersionsAndTheirBlocks) {
    struct Case {
        std::string text;
        int version;  // -1: from the text
        bool ok;
        const char* root;
        const char* name;
        const char* diffuse;
        const char* style;
        int versionLines;
    } cases[] = {
        {"10 hero 1" + tok(keys::kWrap) + "1", -1, true, "eff/", "hero", "", "", 1},
        {"hero 0", 10, true, "eff/", "hero", "", "", 1},
        {"9 hero 0", -1, true, "eff/", "hero", "", "", 0},
        {"8", -1, false, "eff/", "", "", "", 0},
        {"7 /chars models\\hero_body.obj 1" + tok(keys::kRenderStyle) + "add", -1, true, "eff/chars", "hero_body",
         "", "add", 0},
        {"6 chars body tex\\skin.png unused add", -1, true, "eff/chars", "body", "eff/chars/tex/skin.png", "add", 0},
        {"4 chars body skin one two add", -1, true, "eff/chars", "body", "eff/chars/skin.png", "add", 0},
        {"2 chars body skin add", -1, true, "eff/chars", "body", "eff/chars/skin.png", "add", 0},
        {"6 chars", -1, false, "eff/chars", "", "", "", 0},
        {"6 ../up body", -1, false, "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CPeeReader fresh;
        CTextTokenReader reader(c.text);
        CapturedErrors errors;
        EXPECT_EQ(fresh.parse(reader, c.version), c.ok);
        EXPECT_EQ(fresh.rootPath, c.root);
        EXPECT_EQ(fresh.name, c.name);
        EXPECT_EQ(fresh.diffuseTexture, c.diffuse);
        EXPECT_EQ(fresh.renderStyle, c.style);
        EXPECT_EQ(errors.count("ERROR: You use pee file version > 9"), c.versionLines) << errors.joined();
    }
    Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath("");
    EXPECT_FALSE(parse("7")) << "an empty root fails the old blocks";
    EXPECT_TRUE(parse("8 body 0")) << "the keyed block has no root rule";
}

TEST_F(PeeText, OldBlockNamesKeepOnlyTheFileName) {
    for (auto [given, kept] : {std::pair{"models\\hero_body.obj", "hero_body"}, {"hero_body", "hero_body"},
                               {"a.b\\c", "a.b\\c"}, {"dir\\noext", "noext"}, {"dir\\.hidden", "dir\\.hidden"}}) {
        CPeeReader fresh;
        CTextTokenReader reader(std::string("7 f ") + given + " 0");
        ASSERT_TRUE(fresh.parse(reader, -1));
        EXPECT_EQ(fresh.name, kept) << given;
    }
}

TEST_F(PeeText, NamesAreConvertedFromGbk) {
    ASSERT_TRUE(parse("8 \xD6\xD0\xCE\xC4 0"));
    EXPECT_EQ(pee.name, "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(PeeTexturePath, DiffuseAndNormalNames) {
    struct Case {
        const char* texture;
        const char* root;
        const char* diffuse;
        const char* normal;
    } cases[] = {
        {"tex\\body.png", "eff/m", "eff/m/tex/body.png", "eff/m/tex/body_n.png"},
        {"body", "eff/m/", "eff/m/body.png", "eff/m/body_n.png"},
        {"tex/a.tga.bak", "eff", "eff/tex/a.tga.bak", "eff/tex/a_n.tga.bak"},
        {"Stone.PNG", "eff", "eff/Stone.PNG", "eff/Stone_n.PNG"},
        {"a/./b/../c.png", "eff", "eff/a/c.png", "eff/a/c_n.png"},
        {"../../etc/passwd", "eff", "", ""},
        {"/etc/passwd", "eff", "", ""},
        {"C:\\x.png", "eff", "", ""},
    };
    for (const Case& c : cases) {
        CPeeReader pee;
        CapturedErrors errors;
        pee.setTexturePath(c.texture, c.root);
        EXPECT_EQ(pee.diffuseTexture, c.diffuse) << c.texture;
        EXPECT_EQ(pee.normalTexture, c.normal) << c.texture;
        EXPECT_EQ(errors.count("path outside the resource folder"), c.diffuse[0] ? 0 : 1) << c.texture;
    }
    GlobalFunc::SetDefaultTxtExt(".dds");
    CPeeReader pee;
    pee.setTexturePath("body", "r");
    EXPECT_EQ(pee.normalTexture, "r/body_n.dds");
    GlobalFunc::SetDefaultTxtExt("");
}

// Under the empty root (the resource path of embedded blocks) the cleaned name is the path; a
// second texture replaces the first whole, whether longer or shorter.
TEST(PeeTexturePath, EmptyRootAndAReplacedTexture) {
    const struct {
        const char* texture;
        const char* diffuse;
        const char* normal;
    } cases[] = {
        {"tex\\body.png", "tex/body.png", "tex/body_n.png"},
        {"a/very/long/folder/name/skin.png", "a/very/long/folder/name/skin.png", "a/very/long/folder/name/skin_n.png"},
        {"body", "body.png", "body_n.png"},
        {".\\x\\..\\y.tga", "y.tga", "y_n.tga"},
    };
    CPeeReader replaced;
    for (const auto& c : cases) {
        CPeeReader pee;
        pee.setTexturePath(c.texture, "");
        EXPECT_EQ(pee.diffuseTexture, c.diffuse) << c.texture;
        EXPECT_EQ(pee.normalTexture, c.normal) << c.texture;
        replaced.setTexturePath(c.texture, "");
        EXPECT_EQ(replaced.diffuseTexture, c.diffuse) << c.texture;
        EXPECT_EQ(replaced.normalTexture, c.normal) << c.texture;
    }
    CapturedErrors errors;
    replaced.setTexturePath("../x.png", "");
    EXPECT_EQ(replaced.diffuseTexture, "y.tga");  // a refused name leaves the textures as they were
    EXPECT_EQ(errors.count("path outside the resource folder"), 1);
}

}  // namespace
}  // namespace engine
