// CTColorManager through scripts with the real render thread: pal projects loaded, unloaded
// and loaded asynchronously with their callbacks, colours added by hand, mask textures.
#include <array>
#include <cstring>

#include "ResourceGLHost.h"
#include "engine/renderer/TColorManager.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Prepares a valid project, a broken one and a mask image, and gives the scripts the manager as m.
// The manager is shared between tests, so SetUp unloads the projects left in it.
class TColorBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        // The mask is 2 by 2 pixels of opaque red, a colour that can be recognised again when the
        // texture is read back.
        run("mask = CImageObject(); mask.InitWithRawData(bytes([255, 0, 0, 255]) * 4, 2, 2, 32)\n"
            "assert mask.SaveToFile(os.path.join(folder, 'hero_mask.png'), isToRGB=False)\n"
            "m = CTColorManager.GetInstance(); m.UnloadAllPalProjects()");
        // Hero has a mask texture and cape has none, so one project covers both answers of a
        // texture lookup.
        project_ = writeFile("pal.xml", "<tcolor><colors><red><color name=\"1\" value=\"256,0,0\"/></red></colors>"
                                        "<sprites><sprite name=\"hero\" texture=\"" + (folder_ / "hero_mask.png").string() +
                                        "\"/><sprite name=\"cape\"/></sprites></tcolor>");
        // Bound as variables, the paths need no quoting inside script text. The broken project's
        // tags are never closed, so its parse must fail.
        bind("project", Python::PyRef::steal(PyUnicode_FromString(project_.c_str())).get());
        bind("broken", Python::PyRef::steal(PyUnicode_FromString(writeFile("broken.xml", "<tcolor><colors>").c_str())).get());
    }
    std::string project_;
};

TEST_F(TColorBinding, ProjectsLoadGiveMaskTexturesAndUnload) {
    EXPECT_EQ(evalLong("m is CTColorManager.GetInstance()"), 1);
    EXPECT_EQ(evalLong("m.LoadPalProject(project)"), 1);
    run("t = m.GetPalTextureWithName('hero')");
    EXPECT_EQ(evalText("type(t).__name__"), "CTexture2D");
    frames(2);
    // Green and blue must be exactly 0, while red may drop to 240 to leave room for a format that
    // stores it with some loss.
    EXPECT_EQ(evalLong("t.GetPixel(1, 1)[0] >= 240 and t.GetPixel(1, 1)[1:3] == (0, 0)"), 1);  // any mask format
    EXPECT_EQ(evalLong("m.GetPalTextureWithName('hero') is t"), 1);
    EXPECT_EQ(evalText("m.GetPalTextureWithName('cape')"), "None");  // no mask
    EXPECT_EQ(evalText("m.GetPalTextureWithName('nobody')"), "None");
    // Three lookups but one log line: cape is a known sprite without a mask and stays quiet, while
    // an unknown name is reported.
    EXPECT_EQ(logCount("ERROR: GetPalTextureWithName Not support EnableAsync!"), 1);
    EXPECT_EQ(evalLong("m.LoadPalProject(broken)"), 0);
    EXPECT_EQ(logCount("parseTColorConfig failed!"), 1);
    // The tuple is evaluated from left to right, so the second unload finds the project already
    // gone and answers 0.
    EXPECT_EQ(evalText("(m.UnloadPalProject(project), m.UnloadPalProject(project))"), "(1, 0)");
    EXPECT_EQ(evalText("m.GetPalTextureWithName('hero')"), "None");
    // Answers 1 even though no project is loaded any more.
    EXPECT_EQ(evalLong("m.UnloadAllPalProjects()"), 1);
    // Destroy on the class leaves the manager and its wrapper.
    EXPECT_EQ(evalText("CTColorManager.Destroy()"), "None");
    EXPECT_EQ(evalLong("CTColorManager.GetInstance() is m and m.LoadPalProject(project) == 1"), 1);
}

TEST_F(TColorBinding, AsynchronousLoadsCallBack) {
    // One request has a living owner and a param, one has an owner deleted before the load ends,
    // and one is for the broken file. The last line looks the sprite up before a frame has run.
    run("calls = []\n"
        "class Owner:\n"
        "    def done(self, ok, param): calls.append(('owner', ok, param))\n"
        "keep = Owner(); gone = Owner()\n"
        "a = m.LoadPalProjectAsync(project, keep.done, callbackParams=7)\n"
        "b = m.LoadPalProjectAsync(project, gone.done)\n"
        "c = m.LoadPalProjectAsync(broken, lambda ok, p: calls.append(('lambda', ok, p)))\n"
        "del gone\n"
        "early = m.GetPalTextureWithName('hero')");
    // The broken file is accepted like the others: 1 means the request was taken, and the parse
    // result comes only with the callback.
    EXPECT_EQ(evalText("(a, b, c, early)"), "(1, 1, 1, None)");
    EXPECT_EQ(logCount("ERROR: GetPalTextureWithName Not support EnableAsync!"), 1);
    testing::stepUntil([&] { frames(1); }, [&] { return evalLong("len(calls)") >= 2; });
    // The deleted owner is not called. The failed load reports 0, and a param that was left out
    // arrives as None.
    EXPECT_EQ(evalText("sorted(calls)"), "[('lambda', 0, None), ('owner', 1, 7)]");
    EXPECT_EQ(evalText("type(m.GetPalTextureWithName('hero')).__name__"), "CTexture2D");
    EXPECT_EQ(raised("m.LoadPalProjectAsync(project, 5)"), "TypeError");
    EXPECT_EQ(raised("m.LoadPalProjectAsync(project)"), "TypeError");
    EXPECT_GE(logCount("LoadPalProjectAsync"), 1);
}

TEST_F(TColorBinding, ColoursShadersAndReportedParseFailures) {
    EXPECT_EQ(evalLong("m.AddPalProject('icon', 'k', tuple(range(36)))"), 1);
    // The second text is the colour key the numbers are stored under; the sprite gets no mask.
    EXPECT_EQ(evalLong("m.AddPalProject('icon', '1,2,3', tuple(range(36)))"), 1);
    TColorManager::TColor* icon = TColorManager::getInstance()->getTColor("icon");
    // Checked before use: adding colours by hand must have created the sprite's entry without a
    // project.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getMaskName(), "");
    // The keys 'k' and '1,2,3' are kept apart under one sprite, so the second call adds to the
    // first and does not replace it.
    EXPECT_EQ(icon->getCachedKeyCount(), 2u);
    std::array<float, 36> bytes{};
    // The script's whole numbers are bytes that the manager stores as fractions of 255, so 35
    // becomes about 0.137.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<float>(i) / 255.0f;
    TColorManager::TColor expected;
    // The expected matrices come from the engine's own conversion of the same numbers, and the
    // comparison is byte for byte; the key "x" plays no part in the values.
    EXPECT_EQ(std::memcmp(&icon->getColorMatrices("1,2,3"), &expected.addColorMatrices("x", bytes),
                          sizeof(TColorMatrices)), 0);
    // Too few numbers, numbers that are not whole and missing arguments answer -1 and log a stack
    // where other methods raise, so a script has to check the result.
    EXPECT_EQ(evalLong("m.AddPalProject('icon', 'k', tuple(range(35)))"), -1);
    EXPECT_EQ(evalLong("m.AddPalProject('icon', 'k', (1.5,) * 36)"), -1);
    EXPECT_EQ(evalLong("m.AddPalProject('icon')"), -1);
    EXPECT_GE(logCount("stack:"), 3);
    EXPECT_EQ(evalLong("m.SetShaderProgram('void main(){}', 'void main(){}')"), 2);
    EXPECT_EQ(evalText("m.SetTemplateTexRevertRGBPremultAlpha(1)"), "None");
    EXPECT_EQ(raised("m.SetTemplateTexRevertRGBPremultAlpha('x')"), "TypeError");
    run("d = CTColorManager()");  // scripts cannot make the manager
    // The object has no manager behind it, so its methods answer None, and each of the two calls
    // logs its own warning.
    EXPECT_EQ(evalText("(d.AddPalProject('a', 'b', (0,) * 36), d.LoadPalProject(project))"), "(None, None)");
    EXPECT_EQ(logCount("Warning: TColorManager AddColor failed!("), 1);
    EXPECT_EQ(logCount("Warning: TColorManager LoadPalProject failed!("), 1);
}

}  // namespace
}  // namespace engine::testing
