// CSpriteBatchNode and CLabelAtlas through scripts: capacities, missing files, the texture by
// identity and its replacement, label strings and description, and what reaches the screen.
#include "ResourceGLHost.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/renderer/TextureAtlas.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

// Writes a three-cell digit sheet, its map and a second picture before each test, and gives access
// to the engine object behind a script variable for what scripts can't ask, such as the atlas
// capacity.
class AtlasBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        // 36 x 32: red, green and blue 12-pixel columns; a map of its cells from '.'.
        const std::string map = writeFile(
            "digits.plist",
            "<plist><dict><key>textureFilename</key><string>digits.png</string><key>itemWidth</key>"
            "<integer>12</integer><key>itemHeight</key><integer>32</integer><key>firstChar</key>"
            "<integer>46</integer></dict></plist>");
        // The folder is cut from the path of the map just written, so the pictures saved by the
        // script land next to it, where textureFilename is looked up.
        folder_ = map.substr(0, map.rfind('/'));
        // A row is 36 pixels of 4 bytes, 144 bytes, repeated 32 times. With firstChar 46 the
        // columns belong to '.' (46), '/' (47) and '0' (48).
        run("folder = '" + folder_ + "'\n"
            "row = bytes([255,0,0,255]) * 12 + bytes([0,255,0,255]) * 12 + bytes([0,0,255,255]) * 12\n"
            "img = CImageObject(); assert img.InitWithRawData(row * 32, 36, 32, 32, preMulti=False)\n"
            "assert img.SaveToFile(folder + '/digits.png', isToRGB=False)\n"
            "assert img.SaveToFile(folder + '/other.png', isToRGB=False)\n");
    }
    // Gives null both for a wrapper with no engine object and for one of another type.
    template <class T>
    T* engineOf(const std::string& variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<T*>(Python::liveRef(wrapper.get()));
    }
    // Hides the inherited folder_, which is a path and not a string.
    std::string folder_;
};

TEST_F(AtlasBinding, SpriteBatchNodeFromScripts) {
    // A negative capacity is replaced by 29, while the 3 is kept as given. The missing file raises
    // nothing: it leaves a wrapper with no node, whose getter answers None.
    run("b = CSpriteBatchNode(folder + '/digits.png', capacity=-5)\n"
        "small = CSpriteBatchNode(folder + '/other.png', 3, pixelFormat=8)\n"
        "dead = CSpriteBatchNode(folder + '/none.png')\n");
    SpriteBatchNode* b = engineOf<SpriteBatchNode>("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTextureAtlas()->getCapacity(), 29);
    ASSERT_NE(engineOf<SpriteBatchNode>("small"), nullptr);
    EXPECT_EQ(engineOf<SpriteBatchNode>("small")->getTextureAtlas()->getCapacity(), 3);
    EXPECT_EQ(engineOf<SpriteBatchNode>("dead"), nullptr);
    EXPECT_EQ(evalText("dead.GetTexture()"), "None");
    EXPECT_EQ(evalText("b.GetTexture() is b.GetTexture()"), "True");
    EXPECT_EQ(evalText("small.GetTexture().GetPixelFormat()"), "8");
    EXPECT_EQ(evalText("b.GetTexture().GetPixelFormat() != 8"), "True") << "the default pixel format is restored";
    run("other = CTexture2D()\n"
        "b.SetTexture(None); b.SetTexture(3)\n"
        "same = b.GetTexture() is not other\n"
        "b.SetTexture(other)\n");
    // After the replacement the node hands back the same wrapper the script passed in.
    EXPECT_EQ(evalText("(same, b.GetTexture() is other)"), "(True, True)");
}

TEST_F(AtlasBinding, LabelAtlasFromScripts) {
    run("l = CLabelAtlas('0./', folder + '/digits.plist')\n"
        "l.SetTag(7)\n"
        "dead = CLabelAtlas('0', folder + '/none.plist')\n");
    EXPECT_EQ(evalText("(l.GetString(), l.GetDescription())"), "('0./', \"<LabelAtlas | Tag = 7, Label = '0./'>\")");
    EXPECT_EQ(engineOf<LabelAtlas>("dead"), nullptr);
    EXPECT_EQ(evalText("dead.GetString()"), "None");
    // '1' and '2' are codes 49 and 50, beyond the sheet's last cell at 48, yet the label keeps the
    // string as given.
    run("l.SetString('12')");
    EXPECT_EQ(evalText("l.GetString()"), "12");
    // A bad argument is printed, not raised; the wrapper stays dead.
    EXPECT_EQ(raised("CLabelAtlas(1)"), "nothing");
    EXPECT_EQ(evalText("CLabelAtlas(1).GetString()"), "None");
}

}  // namespace
}  // namespace engine::testing
