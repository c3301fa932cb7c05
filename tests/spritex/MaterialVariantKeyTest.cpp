// Variant keys of the 2D material: texture suffixes first, the effect suffixes in their fixed
// order, the blur sample suffix, T-colour over simple palette, the code container's key last.
#include <gtest/gtest.h>

#include "engine/renderer/ShaderCodeContainer.h"
#include "spritex/MaterialObj2D.h"
#include "spritex/MaterialShaderVariant.h"
#include "spritex/MaterialRecords.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

// Bit 1 alone gives the base key and counts as no effect, even with the ETC and alpha suffixes
// added; the cases with further flag bits count as having effects.
TEST(MaterialVariantKey, SuffixesFollowTheirFixedOrder) {
    ShaderCodeContainerProxy code;
    code.key = "MYCODE";
    struct Case {
        std::uint32_t flags;
        bool etc, premultiplied, revert;
        float samples;
        const ShaderCodeContainerProxy* code;
        const char* key;
        bool effects;
    };
    // The order of the flags in a case does not matter: the fourth names kEffectLowColor first,
    // yet _LOWC ends its key. The sample count enters only with kEffectBlur, so 2.5 gives
    // "SMPNUM_2.500000;" while the unblurred cases pass 3 and show nothing of it. With both
    // T-colour and simple palette set, only _TCLR appears.
    const Case cases[] = {
        {1, false, true, false, 3, nullptr, "ShaderPositionTextureColor_noMVP", false},
        {1, true, false, false, 3, nullptr, "ShaderPositionTextureColor_noMVP_ETC1_NPA", false},
        {1 | kEffectBlur, false, true, false, 3, nullptr, "ShaderPositionTextureColor_noMVP_BLR_SMPNUM_3.000000;", true},
        {1 | kEffectLowColor | kEffectPalProject | kEffectRepeat | kEffectBlur | kEffectHSL | kEffectSimplePal |
             kEffectLight | kEffectGrey,
         false, false, false, 2.5f, nullptr,
         "ShaderPositionTextureColor_noMVP_NPA_GRY_BLM_SIMTCLR_HSL_BLR_SMPNUM_2.500000;_RPT_PALZQ2D_LOWC", true},
        {1 | kEffectTColor | kEffectSimplePal, false, true, true, 3, nullptr,
         "ShaderPositionTextureColor_noMVP_TCLR_RPA", true},
        {1 | kEffectCustomCode, true, true, false, 3, &code, "ShaderPositionTextureColor_noMVP_ETC1MYCODE", true},
    };
    for (const Case& c : cases) {
        MaterialVariantInput in;
        in.flags = c.flags, in.etc = c.etc, in.premultiplied = c.premultiplied, in.revertAlpha = c.revert;
        in.blurSamples = c.samples, in.code = c.code;
        EXPECT_EQ(materialVariantKey(in), c.key);
        EXPECT_EQ(materialVariantHasEffects(in), c.effects) << c.key;
    }
}

TEST(MaterialVariantKey, SourcesCarryDefinesAndCodeInOrder) {
    MaterialVariantInput in;
    in.flags = 1 | kEffectBlur | kEffectLowColor | kEffectGrey | kEffectPalProject;
    // Three samples give a loop count of 6, twice the number.
    in.blurSamples = 3;
    const MaterialSources s = assembleMaterialSources(in);
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the define opens the source, ahead of the code that uses it.
    EXPECT_EQ(s.fragment.rfind("\n#define SAMPLE_LOOPCOUNT 6\n", 0), 0u);
    EXPECT_EQ(s.vertex.rfind("\n#define SAMPLE_LOOPCOUNT 6\n", 0), 0u);
    const auto low = s.fragment.find("floor(outColor * 255.0 / 16.0)");
    const auto blur = s.fragment.find("blur(v_texCoord)");
    const auto grey = s.fragment.find("0.2126");
    const auto palette = s.fragment.find("u_zq2d_palTex, palCoord");
    // A missing text yields npos, the largest position. A missing earlier text fails one of the
    // comparisons below, but a missing palette lookup would pass them all, hence this check.
    ASSERT_NE(palette, std::string::npos);
    EXPECT_LT(low, blur);
    EXPECT_LT(blur, grey);
    EXPECT_LT(grey, palette);

    // A map-effect container draws its own palette: no lookup of ours.
    ShaderCodeContainerProxy code;
    // The flags still hold kEffectPalProject and lack kEffectCustomCode, so the container alone
    // makes the lookup disappear.
    code.key = "ZQ2D_MAP_EFFECT_X";
    in.code = &code;
    EXPECT_EQ(assembleMaterialSources(in).fragment.find("u_zq2d_palTex"), std::string::npos);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Each handler answers its record's size from the layout header (the executor steps by it).
TEST(MaterialRecords, HandlersAnswerTheLayoutSizes) {
    // Handlers are found by id, so both registrations come before the first lookup.
    ensureMaterialCommandHandlers();
    registerCommandHandlers();
    // The last two ids share one record layout, so both must answer the same size.
    const std::pair<std::uint16_t, std::uint32_t> records[] = {
        {ShaderSpriteDrawRecord::kId, ShaderSpriteDrawRecord::kSize},
        {MaterialRecord::kId, MaterialRecord::kSize},
        {TColorParamRecord::kId, TColorParamRecord::kSize},
        {MaterialTargetRecord::kPalTextureId, MaterialTargetRecord::kSize},
        {MaterialTargetRecord::kUniformsId, MaterialTargetRecord::kSize},
    };
    for (auto [id, size] : records) {
        std::vector<std::uint8_t> record(size, 0);  // no twin: nothing to apply
        writeCommandHeader(record.data(), id, 0);
        // Stops the test here, since the next line calls through this pointer.
        ASSERT_NE(findCommandHandler(id), nullptr) << id;
        EXPECT_EQ(findCommandHandler(id)(record.data()), size) << id;
    }
    // The loop compares handlers with the same constants they may use, so a changed layout could
    // pass it; this literal pins one size.
    EXPECT_EQ(ShaderSpriteDrawRecord::kSize, 104u);
}

}  // namespace
}  // namespace engine
