// Render styles from real "rs/" files: the versions, the blend and cull mappings, and the
// synchronous and worker-0 loads with their failures.
#include "effects/EffectShaderCache.h"
#include "effects/RenderStyle.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"
#include "tests/support/FreshProcess.h"

#include <filesystem>
#include <fstream>

namespace Eff3D {
namespace {

// The style manager keeps every style entered for the rest of the process.
using engine::testing::inFreshProcess;

using engine::testing::CapturedErrors;

// OpenGL's numeric values for the blend factors. They are unsigned so that the pairs made from
// them have the type that GetBlendFunc's result is compared with.
constexpr unsigned kOne = 1, kSrcColor = 0x300, kOneMinusSrcColor = 0x301, kSrcAlpha = 0x302,
                   kOneMinusSrcAlpha = 0x303, kDstColor = 0x306;

// Source and destination codes pick the row, and the equation matters for the pair 3, 9: with 4 it
// gives source colour and destination colour, with 3 or 0 it falls back. Equation 4 does not
// disturb the pair 5, 2. Unlisted pairs get source alpha and one minus source alpha, the same
// result as 5, 6.
TEST(RenderStyleMapping, BlendTableRowsInOrderAndTheFallback) {
    struct Case {
        int src, dest, equation;
        unsigned glSrc, glDest;
    } cases[] = {
        {5, 6, 0, kSrcAlpha, kOneMinusSrcAlpha}, {5, 2, 0, kSrcAlpha, kOne},
        {2, 2, 0, kOne, kOne},                   {3, 4, 0, kSrcColor, kOneMinusSrcColor},
        {3, 2, 0, kSrcColor, kOne},              {6, 2, 0, kOneMinusSrcAlpha, kOne},
        {2, 4, 0, kOne, kOneMinusSrcColor},      {3, 9, 4, kSrcColor, kDstColor},
        {3, 9, 3, kSrcAlpha, kOneMinusSrcAlpha}, {3, 9, 0, kSrcAlpha, kOneMinusSrcAlpha},
        {5, 2, 4, kSrcAlpha, kOne},              {0x12345678, 2, 0, kSrcAlpha, kOneMinusSrcAlpha},
        {1, 1, 0, kSrcAlpha, kOneMinusSrcAlpha},
    };
    for (const Case& c : cases) {
        CRenderStyleRes style;
        style.m_SrcBlend = c.src, style.m_DestBlend = c.dest, style.m_BlendEquation = c.equation;
        EXPECT_EQ(style.GetBlendFunc(), std::make_pair(c.glSrc, c.glDest)) << c.src << " " << c.dest << " " << c.equation;
    }
    // An untouched style is not the fallback case: its own codes map to source alpha and one.
    const CRenderStyleRes defaults;
    EXPECT_EQ(defaults.GetBlendFunc(), std::make_pair(kSrcAlpha, kOne)) << "additive by default";
}

// Code 1 gives 0, no face to cull; 2 gives GL_FRONT (0x404); other codes, negative ones included,
// end at GL_BACK (0x405).
TEST(RenderStyleMapping, CullCodes) {
    // The first entry spells out std::pair to fix the element type, which the plain braces after
    // it can't do themselves.
    for (auto [mode, face] : {std::pair{1, 0u}, {2, 0x404u}, {0, 0x405u}, {3, 0x405u}, {-1, 0x405u}}) {
        CRenderStyleRes style;
        style.m_CullMode = mode;
        EXPECT_EQ(style.GetCullFace(), face) << mode;
    }
}

class RenderStyles : public engine::testing::GLTestFixture {
protected:
    // The "rs" folder must exist before write(), since std::ofstream creates no directories. The
    // resource path is set on a shared instance, so each test points it at its own temporary
    // folder, without the "/rs" part.
    void SetUp() override {
        GLTestFixture::SetUp();
        std::filesystem::create_directories(folder.path() + "/rs");
        EffectShaderCache::getInstance()->setEffect3DResPath(folder.path().c_str());
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next line loads it. A failed open goes unnoticed here and would show up as a missing
    // style.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder.path() + "/rs/" + name) << text; }
    std::string path(const std::string& name) const { return folder.path() + "/rs/" + name; }

    engine::platform::test::TempFolder folder;
};

TEST_F(RenderStyles, VersionsFillTheirPositions) {
    std::string v1 = "1";
    // Every value names its own position: position 2 holds 102. The expected 102, 103, 104, 105,
    // 110 and 112 thus tell which positions version 1 takes its fields from.
    for (int position = 1; position <= 26; ++position) v1 += " " + std::to_string(100 + position);
    // Version 2 has six values and an optional seventh, the equation, which is 0 when absent.
    // Values may be split by spaces or commas and written with an x or b prefix: b101 is 5. A
    // missing one of the first six becomes 0x12345678, and version 3 leaves the defaults. Names
    // must differ between rows, because a style once loaded answers for its name.
    struct Case {
        const char* name;
        std::string text;
        int transparent, src, dest, lighting, depth, cull, equation;
    } cases[] = {
        {"v2six", "2 1 5 6 0 4 1", 1, 5, 6, 0, 4, 1, 0},
        {"v2seven", "2,0,3,9,1,8,2,4", 0, 3, 9, 1, 8, 2, 4},
        {"v2hex", "2 x1 b101 6 0 0 0 X3", 1, 5, 6, 0, 0, 0, 3},
        {"v1", v1, 102, 103, 104, 105, 110, 112, 0},
        {"v3", "3 1 1 1 1 1 1 1", 0, 5, 2, 0, 0, 0, 0},
        {"v2short", "2 1 3", 1, 3, 0x12345678, 0x12345678, 0x12345678, 0x12345678, 0},
    };
    CapturedErrors errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.text);
        CRenderStyleRes* style = CRenderStyleMgr::getInstance()->GetRenderStyle(c.name);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->m_Transparent, c.transparent);
        EXPECT_EQ(style->m_SrcBlend, c.src);
        EXPECT_EQ(style->m_DestBlend, c.dest);
        EXPECT_EQ(style->m_Lighting, c.lighting);
        EXPECT_EQ(style->m_DepthCompare, c.depth);
        EXPECT_EQ(style->m_CullMode, c.cull);
        EXPECT_EQ(style->m_BlendEquation, c.equation);
        EXPECT_EQ(CRenderStyleMgr::getInstance()->GetRenderStyle(c.name), style) << "loaded once";
    }
    const CRenderStyleRes* six = CRenderStyleMgr::getInstance()->FindRenderStyle("v2six");
    EXPECT_EQ(six->GetBlendFunc(), std::make_pair(kSrcAlpha, kOneMinusSrcAlpha));
    EXPECT_EQ(six->GetCullFace(), 0u);
    // Neither the unknown version nor the file that ends early counts as an error.
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
}

TEST_F(RenderStyles, AMissingFileReportsTwiceAndIsTriedAgain) {
    inFreshProcess([&] {
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A new capture for each attempt starts the counts at zero. One of each message on the
            // second attempt shows that the failure was not remembered.
            CapturedErrors errors;
            EXPECT_EQ(CRenderStyleMgr::getInstance()->GetRenderStyle("late"), nullptr);
            EXPECT_EQ(errors.count("Can not find rs"), 1) << errors.joined();
            EXPECT_EQ(errors.count("CRenderStyleMgr::GetRenderStyle file not found"), 1);
            EXPECT_TRUE(errors.contains("late")) << "the style is named";
        }
        EXPECT_EQ(CRenderStyleMgr::getInstance()->FindRenderStyle("late"), nullptr);
        // The name works as soon as its file exists. After the version come transparent 1, blend
        // codes 2 and 2, two zeros and cull code 2, hence one, one and the front face.
        write("late", "2 1 2 2 0 0 2");
        CRenderStyleRes* style = CRenderStyleMgr::getInstance()->GetRenderStyle("late");
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetBlendFunc(), std::make_pair(kOne, kOne));
        EXPECT_EQ(style->GetCullFace(), 0x404u);
    });
}

TEST_F(RenderStyles, AsynchronousLoadsEnterTheFirstStyleOrTheDefaultOne) {
    inFreshProcess([&] {
        write("first", "2 1 5 6 0 0 1");
        write("second", "2 0 2 2 0 0 0");
        auto* worker = engine::ThreadTaskManager::getInstance()->getThreadTasks(engine::ThreadTaskManager::kLoadWorker);
        CRenderStyleMgr* styles = CRenderStyleMgr::getInstance();
        CapturedErrors errors;
        // The three loads run in order inside one worker task, with "absent" last. Once that name
        // is found, both loads of "shared" have had their turn. The full path and the style's name
        // are separate arguments here, which is how two files can compete for one name.
        worker->enqueue([this, styles] {
            styles->LoadRenderStyleAsync(path("first"), "shared");
            styles->LoadRenderStyleAsync(path("second"), "shared");
            styles->LoadRenderStyleAsync(path("absent"), "absent");
        });
        // Frames keep running while the test waits for the worker's results.
        ASSERT_TRUE(engine::testing::stepUntil([&] { runFrame(); },
                                               [&] { return styles->FindRenderStyle("absent") != nullptr; }));
        const CRenderStyleRes* shared = styles->FindRenderStyle("shared");
        ASSERT_NE(shared, nullptr);
        // The second file has 0 for both transparent and cull, so these two values of 1 can only
        // come from the first.
        EXPECT_EQ(shared->m_Transparent, 1) << "the first entry stays";
        EXPECT_EQ(shared->m_CullMode, 1);
        // Only the absent file is reported, once by the file lookup and once by the manager.
        // Unlike the synchronous load, this failure still enters a style under the name.
        EXPECT_EQ(errors.count("Can not find rs"), 1) << errors.joined();
        EXPECT_EQ(errors.count("CRenderStyleMgr::LoadRenderStyleAsync file load failed:absent"), 1);

        // From then on the default style answers the name, without the file and without a report.
        CapturedErrors later;
        CRenderStyleRes* absent = styles->GetRenderStyle("absent");
        ASSERT_NE(absent, nullptr);
        // These are the values of a default-constructed style: codes 5 and 2 for the blend, and a
        // cull code that maps to the back face.
        EXPECT_EQ(absent->GetBlendFunc(), std::make_pair(kSrcAlpha, kOne));
        EXPECT_EQ(absent->GetCullFace(), 0x405u);
        EXPECT_EQ(absent->m_DepthCompare, 0);
        EXPECT_TRUE(later.lines().empty()) << later.joined();
    });
}

}  // namespace
}  // namespace Eff3D
