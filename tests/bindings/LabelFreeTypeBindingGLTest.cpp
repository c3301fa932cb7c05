// CLabelFreeType and C_sys's text functions through scripts with the real render thread.
#include "ResourceGLHost.h"
#include "script/sys/SysModule.h"
#include "script/BuiltinModules.h"
#include "text/LabelFreeType.h"
#include "text/TextServices.h"

namespace engine::testing {
namespace {

// Runs CLabelFreeType and the text functions of C_sys from scripts against the real render thread.
// C_sys is installed as a module before the import that needs it. If the installation fails, the
// assertion ends SetUp and googletest skips the test body but still runs TearDown. TearDown clears
// the preload buffer and the create-state callback through static calls, so neither is left to the
// next test.
class LabelFreeTypeBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        installTextServices();
        ResourceBindingGLTest::SetUp();
        ASSERT_NE(Python::installModule("C_sys", PyInit_C_sys), nullptr);
        run("import C_sys\nfont = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'");
    }
    void TearDown() override {
        LabelFreeType::clearPreLoadBuffer();
        LabelFreeType::clearLabelCreateStateCallBack();
        ResourceBindingGLTest::TearDown();
    }
};

TEST_F(LabelFreeTypeBinding, LabelsFromScripts) {
    run("l = CLabelFreeType.CreateWithFreeType('abc', font, 20)\n"
        "l.EnableShadow(2, -2, 128)\n"
        "l.EnableStroke(1.5, 0, 0, 255, 255)\n");
    EXPECT_EQ(evalText("(type(l).__name__, l.GetString(), l.GetFontSize(), l.GetLayout(), l.GetBlendFunc())"),
              "('CLabelFreeType', 'abc', 20.0, 0, (770, 771))");
    run("o = l.GetOrigin(); l.SetOrigin(-1, 5)");
    // The -1 makes SetOrigin leave the stored origin alone, including the valid-looking 5.
    EXPECT_EQ(evalLong("l.GetOrigin() == o"), 1);
    // The flat list is read as triples of index, x and y: 0, 4, 5 puts character 0 at (4, 5), and
    // 1, 20, 5 puts character 1 at (20, 5).
    run("l.SetLayout(2); l.SetCharactersOrigin([0, 4, 5, 1, 20, 5])");
    EXPECT_EQ(evalText("(l.GetCharacterOrigin(0), l.GetCharacterOrigin(1))"), "((4.0, 5.0), (20.0, 5.0))");
    run("l.SetCharactersOrigin([0, 9, 9, 1, 9])");  // not a multiple of three: ignored
    // The five values begin with a complete triple (0, 9, 9), but the list is refused as a whole
    // and character 0 stays put.
    EXPECT_EQ(evalText("l.GetCharacterOrigin(0)"), "(4.0, 5.0)");
    // Index 7 lies past the three characters of 'abc' and answers a zero size instead of raising.
    EXPECT_EQ(evalText("l.GetCharacterSize(7)"), "(0.0, 0.0)");
    EXPECT_EQ(evalLong("len(CLabelFreeType.GetCharacterAlignParam('xyz', font, 18))"), 18);
    EXPECT_EQ(evalText("CLabelFreeType.CreateWithFreeType('abc', 'missing.ttf', 20)"), "None");
    EXPECT_EQ(logCount("LabelFreeType:initWithFreeType error!"), 1);
    EXPECT_EQ(raised("l.SetFontSize('big')"), "TypeError");
    run("e = CLabelFreeType(); e.InitWithFreeType('hi', font, 12, layout=1)");
    EXPECT_EQ(evalText("(e.GetString(), e.GetLayout(), e.RequireLabelCreateState())"), "('hi', 1, 0)");
    frames(2);
}

TEST_F(LabelFreeTypeBinding, CreateStateCallbackAndTextSize) {
    run("calls = []\n"
        "C_sys.SetLabelStateCallBack(lambda state, label: calls.append((state, label)))\n"
        "a = CLabelFreeType.CreateWithFreeType('abc', font, 20)\n"
        "b = CLabelFreeType.CreateWithFreeType('ab', font, 20)\n"
        "b.SetString('a中')\n"
        "b.SetString('ab')\n");
    // Creating a and b reports nothing. Setting 'a中' reports state 1 and going back to 'ab'
    // reports state 0, both with b's existing wrapper rather than a new one.
    EXPECT_EQ(evalText("[(s, l is b) for s, l in calls]"), "[(1, True), (0, True)]");
    run("C_sys.ClearLabelStateCallBack(); b.SetString('中')");
    // Two is the count from before the callback was cleared, so the last SetString added nothing.
    EXPECT_EQ(evalLong("len(calls)"), 2);

    EXPECT_EQ(evalText("C_sys.GetTextSize('abc', 'missing.ttf', 20)"), "(0.0, 0.0)");
    EXPECT_EQ(logCount("ERROR: getSizeWithText: font not found:missing.ttf"), 1);
    run("w, h = C_sys.GetTextSize('abc', 'Tahoma', 20); w2, h2 = C_sys.GetTextSize('abc\\nabc', 'Tahoma', 20)");
    // Tahoma is given as a name, not a path, and still yields a usable size. Two equal lines keep
    // the width of one and take exactly twice its height.
    EXPECT_EQ(evalLong("w > 20 and h > 15 and w2 == w and h2 == 2 * h"), 1);
    run("C_sys.ChineseUseFontSTXIHEI(True); C_sys.ChineseUseFontSTXIHEI(False)");
}

}  // namespace
}  // namespace engine::testing
