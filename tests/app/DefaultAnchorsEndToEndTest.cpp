// Where SetPos puts a new node of each kind the guide names: sprites and CLabelTTF by their
// centre, CLabel, CScale9Sprite, CTextFieldTTF and a plain node by their lower-left corner, scenes
// and layers by their lower-left corner whatever their anchor point.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(DefaultAnchorsEndToEnd, EachNodeKindIsPlacedByTheAnchorTheGuideGives) {
    GameRoot root;
    std::filesystem::copy_file(std::string(ZQ_SOURCE_ROOT) + "/sample/Resources/block.png",
                               root.path() + "/Resources/block.png");
    root.writeGame(R"(import C_object as C
FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
def Start():
    made = [C.CSprite.CreateWithFile('block.png'), C.CShaderSprite(), C.CLabelTTF('Hi', FONT, 20), C.CLabel(),
            C.CScale9Sprite.CreateWithImageName('block.png'), C.CTextFieldTTF('name', FONT, 20), C.CNode(), C.CScene(), C.CLayer(),
            C.CLayerColor(0, 0, 0, 255)]
    for node in made:
        x, y = node.GetAnchorPoint()
        event('%s (%g, %g) %d' % (type(node).__name__, x, y, node.IsIgnoreAnchorPointForPosition()))
def Loop(seconds):
    return 1
)");
    runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"CSprite (0.5, 0.5) 0", "CShaderSprite (0.5, 0.5) 0",
                                                        "CLabelTTF (0.5, 0.5) 0", "CLabel (0, 0) 0",
                                                        "CScale9Sprite (0, 0) 0", "CTextFieldTTF (0, 0) 0",
                                                        "CNode (0, 0) 0", "CScene (0.5, 0.5) 1", "CLayer (0.5, 0.5) 1",
                                                        "CLayerColor (0.5, 0.5) 1"}));
}

}  // namespace
}  // namespace apptest
