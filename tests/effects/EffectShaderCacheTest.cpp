// The effect shader cache: the resource folder, defines and inserted code by flag word, and
// every flag's program compiled and linked on Mesa with its attribute locations.
#include "effects/EffectShaderCache.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/MaterialShaderSources.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"

#include <functional>
#include <map>

namespace Eff3D {
namespace {

using Cache = EffectShaderCache;

// Follows a family number and a flag word through the effect shader cache, from define list to
// source text to linked program. The folder, define and source tests compare strings and need no
// GL. The program tests make their cache calls through this helper, which posts the work and then
// flushes the render thread; the work may capture locals by reference, so it has to be finished
// when the flush returns. The cache is a singleton that keeps its state between calls, so the
// program fixture destroys it after each test. Two tests also collect error output around the
// render work and require it to be empty.
void onRenderThread(std::function<void()> work) {
    engine::ThreadTaskManager* manager = engine::ThreadTaskManager::getInstance();
    manager->postRenderFlushTask(std::move(work));
    manager->flushRenderThread();
}

// The stored folder ends in a slash so that a file name can follow it directly. An empty folder
// must not get one, since a lone slash would mean the root directory; null is stored like an empty
// folder.
TEST(EffectShaderCacheFolder, TrailingSlashIsAddedOnceAndEmptyStaysEmpty) {
    struct Case {
        const char* given;
        const char* stored;
    } cases[] = {{"effects", "effects/"}, {"effects/", "effects/"}, {"a/b", "a/b/"}, {"", ""}, {nullptr, ""}};
    for (const Case& c : cases) {
        Cache::getInstance()->setEffect3DResPath(c.given);
        EXPECT_EQ(Cache::getInstance()->getEffect3DResPath(), c.stored) << (c.given ? c.given : "null");
    }
}

// The order of the names comes from the table, not from the flags: Z_REVERSED ends up last
// although its flag is written first. USE_BLEND has no flag of its own in these cases; filter
// colour or brighten brings it in, once even when both are set. The second HSL form adds no name,
// and family 1 drops flags it has no use for, such as the mask texture, so such a word gives an
// empty list. Every name ends in a semicolon, the last one too.
TEST(EffectShaderCacheDefines, FollowTheTableOrderPerFamily) {
    struct Case {
        int family;
        uint32_t flags;
        const char* defines;
    } cases[] = {
        {0, 0, ""},
        {0, Cache::kBlendFilterColor, "USE_BLEND_FILTER_COLOR;USE_BLEND;"},
        {0, Cache::kBlendBrighten, "USE_BLEND_BRIGHTEN;USE_BLEND;"},
        {0, Cache::kBlendBrighten | Cache::kBlendFilterColor, "USE_BLEND_FILTER_COLOR;USE_BLEND_BRIGHTEN;USE_BLEND;"},
        {0, Cache::kZReversed | Cache::kTransform43 | Cache::kChangeColor, "TRANSFORM_4_3;CHANGE_COLOR;Z_REVERSED;"},
        {0, 0x1FFFFFFu,
         "TRANSFORM_4_3;CHANGE_COLOR;GRID_ANI;UV_OFFSET;MASK_TEX;TRANSFORM_4_3_LOCKMASK;LOCK_MASK;LOCK_TEX;"
         "ALPHA_CULLING;PREMULTIPLIED_BLEND;Z_REVERSED;USE_REFRACTION;USE_HSL;USE_BLEND_FILTER_COLOR;"
         "USE_BLEND_BRIGHTEN;USE_TCOLOR;USE_ONE_MINUS_SRC_COLOR;USE_ONE_COLOR;USE_BLEND;"},
        {0, Cache::kHSL | Cache::kHSLSecondForm, "USE_HSL;"},
        {1, 0x1FFFFFFu,
         "PREMULTIPLIED_BLEND;Z_REVERSED;USE_REFRACTION;USE_HSL;USE_BLEND_FILTER_COLOR;USE_BLEND_BRIGHTEN;"
         "USE_TCOLOR;USE_BLEND;"},
        {1, Cache::kTransform43 | Cache::kOneColor | Cache::kMaskTex, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cache::BuildDefines(c.family, c.flags), c.defines) << c.family << " " << std::hex << c.flags;
}

// Where a piece of inserted code lands: inside the outer section, in front of the inner marker.
void expectInserted(const std::string& source, const std::string& code, const std::string& outer,
                    const std::string& marker) {
    // The first match is the reference for the checks below. The assertion leaves only this helper
    // when the code is absent, and the calling test goes on.
    const size_t at = source.find(code);
    ASSERT_NE(at, std::string::npos) << code;
    EXPECT_EQ(source.find(code, at + 1), std::string::npos) << "inserted once";
    // rfind looks backwards from the code. If the outer line does not come before it, the result
    // is npos, the largest size_t, and the comparison fails.
    EXPECT_LT(source.rfind(outer, at), at);
    // The marker must begin exactly where the code ends. Its text starts with a newline, so that
    // newline belongs to the marker and not to the inserted code.
    EXPECT_EQ(source.find(marker, at), at + code.size()) << code;
}

TEST(EffectShaderCacheSources, HslFormsAndTheTColorLineLandAtTheirMarkers) {
    for (int family : {0, 1}) {
        SCOPED_TRACE(family);
        std::string vertex, fragment;
        // With no flags nothing is inserted, so both strings must equal the family's base sources.
        Cache::BuildSources(family, 0, vertex, fragment);
        EXPECT_EQ(vertex, EffectVertexSource(family));
        EXPECT_EQ(fragment, EffectFragmentSource(family));

        // The second form needs the u_hsl uniform declared together with its function, and its
        // call goes to a separate marker further on. The functions of the first form must stay
        // out.
        Cache::BuildSources(family, Cache::kHSL | Cache::kHSLSecondForm, vertex, fragment);
        expectInserted(fragment, "uniform vec3 u_hsl;\n" + engine::shaders::HSLRgbWithHsv(), "#if defined(USE_HSL)\n",
                       "\n#if defined(USE_HSL_FUNC)\n");
        expectInserted(fragment,
                       "if(outColor.w != .0){\nvec3 fragRGB = rgbWithHsv(u_hsl, outColor.rgb);\n"
                       "outColor.rgb = fragRGB;\n}\n",
                       "#if defined(USE_HSL)\n", "\n#if defined(USE_HSL_CODE)\n");
        EXPECT_EQ(fragment.find("HSLtoRGB"), std::string::npos);

        // The same strings are passed in again, so the missing rgbWithHsv also shows that
        // BuildSources replaces their content instead of appending to it.
        Cache::BuildSources(family, Cache::kHSL | Cache::kTColor, vertex, fragment);
        EXPECT_EQ(fragment.find("rgbWithHsv"), std::string::npos);
        expectInserted(fragment, engine::shaders::HSLFunctions(), "#if defined(USE_HSL)\n",
                       "\n#if defined(USE_HSL_FUNC)\n");
        expectInserted(fragment, engine::shaders::HSLCode(), "#if defined(USE_HSL)\n", "\n#if defined(USE_HSL_CODE)\n");
        // The call above has already found the code. That matters because npos would pass this
        // comparison as well.
        EXPECT_GT(fragment.find(engine::shaders::HSLCode()), fragment.find("void main()"));
        expectInserted(fragment, "outColor = u_T_ColorR * outColor; \n", "#if defined(USE_TCOLOR)\n",
                       "\n#if defined(USE_TCOLOR_CODE)\n");
    }
}

class EffectShaderPrograms : public engine::testing::GLTestFixture {
protected:
    // The cache holds GL programs, so it is destroyed on the render thread and before the base
    // fixture shuts GL down.
    void TearDown() override {
        onRenderThread([] { Cache::destroyInstance(); });
        GLTestFixture::TearDown();
    }
};

TEST_F(EffectShaderPrograms, SameFamilyAndFlagsShareOneProgram) {
    onRenderThread([] {
        Cache* cache = Cache::getInstance();
        engine::GLProgram* first = cache->getProgram(0, Cache::kChangeColor);
        EXPECT_EQ(cache->getProgram(0, Cache::kChangeColor), first);
        // Family 1 has no define for this flag, but the family is part of the key, so the program
        // must still be a separate one.
        EXPECT_NE(cache->getProgram(1, Cache::kChangeColor), first);
        EXPECT_NE(cache->getProgram(0, 0), first);
        cache->clear();
        // After clear the old pointer may dangle, and a new program could get the same address, so
        // the test asks only for a program and does not compare it with first.
        EXPECT_NE(cache->getProgram(0, Cache::kChangeColor), nullptr);
    });
}

// A linker may drop an attribute that the code does not use, and its location is then -1. Each
// case therefore lists just the attributes its flags bring into use, with the fixed slot for each.
TEST_F(EffectShaderPrograms, EveryFlagAloneAndTheCombinationsCompileAndLinkWithTheirLocations) {
    // Attributes a program's code uses, with the location each must be bound to.
    using Locations = std::map<std::string, int>;
    const Locations base0 = {{"ea_postex", 0}, {"ea_offset", 1}};
    // Takes the map by value, so base0 stays unchanged for the next case. insert keeps an entry
    // that is already there.
    auto with = [](Locations locations, Locations more) {
        locations.insert(more.begin(), more.end());
        return locations;
    };
    struct Case {
        int family;
        uint32_t flags;
        Locations attributes;
    };
    std::vector<Case> cases;
    // Tries bits 0 to 25 one at a time in both families, including bits that change neither the
    // defines nor the attributes.
    for (int bit = 0; bit < 26; ++bit) {
        const uint32_t flag = 1u << bit;
        Locations attributes = base0;
        if (flag == Cache::kChangeColor) attributes = with(base0, {{"ea_color", 2}});
        if (flag == Cache::kGridAni || flag == Cache::kUVOffset) attributes = with(base0, {{"ea_uvAni", 3}});
        if (flag == Cache::kAlphaCulling) attributes = with(base0, {{"ea_alphaCulling", 4}});
        cases.push_back({0, flag, attributes});
        // Family 1 uses the same three attributes whatever the flags are.
        cases.push_back({1, flag, {{"ea_pos", 0}, {"ea_texCoord", 1}, {"ea_color", 2}}});
    }
    const uint32_t combinations[] = {
        Cache::kHSL | Cache::kHSLSecondForm,
        Cache::kHSL | Cache::kTColor | Cache::kBlendFilterColor,
        Cache::kHSL | Cache::kHSLSecondForm | Cache::kTColor | Cache::kBlendBrighten | Cache::kPremultipliedBlend,
        Cache::kTransform43 | Cache::kChangeColor | Cache::kGridAni | Cache::kMaskTex | Cache::kLockTex |
            Cache::kTransform43LockMask | Cache::kZReversed,
        Cache::kUVOffset | Cache::kMaskTex | Cache::kLockMask | Cache::kTransform43LockMask | Cache::kAlphaCulling |
            Cache::kOneMinusSrcColor,
        Cache::kRefraction | Cache::kChangeColor | Cache::kAlphaCulling | Cache::kOneColor,
    };
    for (uint32_t flags : combinations) {
        Locations attributes = base0;
        if (flags & Cache::kChangeColor) attributes["ea_color"] = 2;
        // Grid animation and UV offset share one attribute, so either flag or both lead to
        // location 3.
        if (flags & (Cache::kGridAni | Cache::kUVOffset)) attributes["ea_uvAni"] = 3;
        if (flags & Cache::kAlphaCulling) attributes["ea_alphaCulling"] = 4;
        // The rotation attribute needs both flags, which is why no single-flag case lists it. The
        // fifth word has UV offset, alpha culling and this pair, so it expects locations 3, 4 and
        // 5 besides the base two, and no colour at 2.
        if ((flags & Cache::kMaskTex) && (flags & Cache::kTransform43LockMask)) attributes["ea_rotation"] = 5;
        cases.push_back({0, flags, attributes});
        cases.push_back({1, flags, {{"ea_pos", 0}, {"ea_texCoord", 1}, {"ea_color", 2}}});
    }

    // Created before the render work and read after the flush, so that messages from every compile
    // and link in between are caught.
    engine::testing::CapturedErrors errors;
    onRenderThread([&] {
        Cache* cache = Cache::getInstance();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "family " << c.family << " flags 0x" << std::hex << c.flags);
            engine::GLProgram* program = cache->getProgram(c.family, c.flags);
            // A failed assertion returns from the lambda, so the remaining cases are skipped,
            // while the check of the captured errors still runs.
            ASSERT_NE(program, nullptr);
            ASSERT_NE(program->getProgram(), 0u) << "linked";
            for (const auto& [name, location] : c.attributes) EXPECT_EQ(program->getAttribLocation(name), location) << name;
            EXPECT_EQ(program->getBuiltinLocation(engine::GLProgram::UNIFORM_SAMPLER0) >= 0, true);
        }
    });
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
}

TEST_F(EffectShaderPrograms, RibbonRefractionReadsTheBackgroundWithTheRibbonAttributes) {
    engine::testing::CapturedErrors errors;
    onRenderThread([] {
        Cache* cache = Cache::getInstance();
        // The cast gives both entries the same type, which a braced list in a range-for requires.
        for (uint32_t flags : {uint32_t(Cache::kRefraction), Cache::kRefraction | Cache::kHSL | Cache::kTColor}) {
            SCOPED_TRACE(flags);
            engine::GLProgram* program = cache->getProgram(1, flags);
            ASSERT_NE(program, nullptr);
            // Locations can be queried only on a linked program, so this has to hold before the
            // checks below.
            ASSERT_NE(program->getProgram(), 0u);
            EXPECT_EQ(program->getAttribLocation("ea_pos"), 0);
            EXPECT_EQ(program->getAttribLocation("ea_texCoord"), 1);
            EXPECT_EQ(program->getAttribLocation("ea_color"), 2);
            // Active only when the refraction code is compiled in.
            for (const char* name : {"u_matViewProj", "u_displayColor", "u_bgTex", "u_offset", "u_scheme"})
                EXPECT_GE(program->getUniformLocation(name), 0) << name;
        }
        // The counterpart without refraction: the background sampler must be inactive, while
        // u_Brightness, which belongs to the plain ribbon code, is active.
        EXPECT_LT(cache->getProgram(1, 0)->getUniformLocation("u_bgTex"), 0);
        EXPECT_GE(cache->getProgram(1, 0)->getUniformLocation("u_Brightness"), 0);
    });
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
}

}  // namespace
}  // namespace Eff3D
