// The guide's text model file: the skinned figure loads, and PlayAnim and CAnimate3D move its arm
// as the page says, read off the window.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Three figures: played with PlayAnim at x 150, by the page's action at 480 and for the clip's
// first quarter second at 800. Each row reads the body's middle and the arm where it stood, where
// it stands at the clip's end and, for the third, half-way.
const char* const kFigures = R"(
exec(open('../make_skin.py').read())
import C_object as C
import figure
scene = C.CScene()
ended = []
def done(*values):
    ended.append(values)
def Start():
    global played, acted, quarter
    played, acted, quarter = (figure.show(scene, x) for x in (150, 480, 800))
    event('a second: %s' % C.CAnimate3D('figure.c3t').GetOriginalInterval())
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def read(when):
    colour = window_colours()
    event('%s: %s' % (when, ' '.join(colour(x, y) for x, y in ((150, 250), (150, 350), (250, 350), (480, 250),
                                                                (480, 350), (580, 350), (800, 250), (765, 350),
                                                                (835, 350), (870, 350)))))
step = 0
def Loop(seconds):
    global step
    if step == 0 and window_colours()(150, 250) == '0000ff':
        read('at rest')
        figure.wave(played, done)
        figure.wave_as_action(acted, done)
        quarter.RunAction(C.CSequence([C.CAnimate3D('figure.c3t', 0, 0.25), C.CCallFunc(done, 'quarter')]))
        step = 1
    elif step == 1 and len(ended) == 3:
        event('ended ' + ' '.join(sorted(repr(values) for values in ended)))
        step, ended[:] = 2, []
    elif step == 2:  # a frame drawn after the ends
        step = 3
    elif step == 3:
        read('at the end')
        return 1
    return 0
)";

// The colours the window shows: blue body, green arm, black where the arm is not.
const std::vector<std::string> kFigureColours = {
    "a second: 1.0",
    "at rest: 0000ff 00ff00 000000 0000ff 00ff00 000000 0000ff 00ff00 00ff00 000000",
    "ended ('acted',) ('quarter',) (0, 'played')",
    "at the end: 0000ff 000000 00ff00 0000ff 000000 00ff00 0000ff 000000 00ff00 00ff00",
};

TEST_F(DocsExamples, TheSkinnedFigureWavesItsArmWithPlayAnimAndCAnimate3D) {
    EXPECT_EQ(run(std::string(kWindowColours) + kFigures), kFigureColours);
}

// A skinned node's own transform is not used: the figure node moved five units right, and the
// same model with that transform, stand where they stood.
TEST_F(DocsExamples, ASkinnedNodesOwnTransformIsNotUsed) {
    std::string model = examples.at("Resources/figure.c3t");
    const std::string node = R"({"id": "figure", "parts")";
    const std::size_t at = model.find(node);
    ASSERT_NE(at, std::string::npos);
    model.replace(at, node.size(),
                  R"({"id": "figure", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1], "parts")");
    std::ofstream(root.path() + "/Resources/figure.c3t", std::ios::binary) << model;
    EXPECT_EQ(run(std::string(kWindowColours) + kFigures), kFigureColours);
}

}  // namespace
}  // namespace apptest
