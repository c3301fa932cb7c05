// The guide's clipping nodes, depth-tested group, grid effects, canvas, texture grid and region
// quadtree, run as the page shows them and read off the window or the printed lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// A game that starts the page's module and, once the window shows `ready` at (x, y) (or after
// 600 frames, for a test that then fails), runs `body` (lines of Loop indented by four).
std::string onceShown(const std::string& module, int x, int y, const std::string& ready, const std::string& body) {
    return std::string(kWindowColours) + "import " + module + "\nframes = 0\ndef Start():\n    " + module +
           ".Start()\ndef Loop(seconds):\n    global frames\n    frames += 1\n    colour = window_colours()\n"
           "    if colour(" + std::to_string(x) + ", " + std::to_string(y) + ") != '" + ready +
           "' and frames < 600:\n        return 0\n" + body + "    return 1\n";
}

// Each clip's corner, the square round the dot, its left, its right and its far right point.
TEST_F(DocsExamples, ClippingNodesCutToTheirStencilsDrawnTrianglesAndToASpritesOpaquePixels) {
    const std::vector<std::string> events = run(onceShown("clips", 150, 150, "00c800", R"(
    for x in (100, 250, 400, 550, 700):
        event('%d: %s' % (x, ' '.join(colour(x + dx, 100 + dy) for dx, dy in ((3, 3), (23, 23), (25, 50), (75, 50), (90, 50)))))
    event('black beside them %s %s' % (colour(220, 150), colour(530, 150)))
)"));
    EXPECT_EQ(events, (std::vector<std::string>{"100: 000000 00c800 00c800 00c800 00c800",
                                                "250: 000000 00c800 00c800 00c800 000000",
                                                "400: 00c800 000000 000000 000000 000000",
                                                "550: 00c800 00c800 00c800 000000 000000",
                                                "700: 00c800 00c800 00c800 00c800 00c800",
                                                "black beside them 000000 000000"}));
}

// Without SetStencil the clip cuts to its own w x h rectangle, at any alpha threshold, and a dot
// cuts its whole square at a threshold too: neither is a sprite.
TEST_F(DocsExamples, AClipsOwnRectangleAndADotCutWholeAtAnyAlphaThreshold) {
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import C_object as C
scene = C.CScene()
kept = []
def clip_at(x, threshold, stencil=None):
    clip = C.CClippingNode(100, 100)
    clip.SetPos(x, 100)
    if stencil is not None:
        clip.SetStencil(stencil)
    clip.SetAlphaThreshold(threshold)
    screen = C.CLayerColor(0, 200, 0, 255, 300, 300)
    screen.SetPos(-50, -50)
    clip.AddChild(screen)
    scene.AddChild(clip)
    kept.extend([clip, screen, stencil])
frames = 0
def Start():
    clip_at(100, 1)
    clip_at(300, 0.5)
    dot = C.CDrawNode()
    dot.DrawDot(50, 50, 30, 255, 255, 255, 255)
    clip_at(500, 0.5, dot)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    global frames
    frames += 1
    colour = window_colours()
    if colour(150, 150) != '00c800' and frames < 600:
        return 0
    for x in (100, 300, 500):
        event('%d: %s' % (x, ' '.join(colour(x + dx, 100 + dy) for dx, dy in ((1, 1), (23, 23), (98, 98), (-5, 50), (105, 50), (50, 105)))))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"100: 00c800 00c800 00c800 000000 000000 000000",
                                                "300: 00c800 00c800 00c800 000000 000000 000000",
                                                "500: 000000 00c800 000000 000000 000000 000000"}));
}

// The overlap of each pair and the squares' own corners; then the page's depth clear: a second
// depth-tested group after a first draws over it, without its clear under it, and over it again
// when the first clears on its exit.
TEST_F(DocsExamples, AGroupWithTheDepthTestKeepsTheNearerChildInFront) {
    const std::string game = onceShown("depth", 110, 110, "dc2828", R"(
    for x in (100, 300, 500):
        event('%d: overlap %s, red %s, blue %s' % (x, colour(x + 75, 175), colour(x + 10, 110), colour(x + 140, 240)))
    event('then: overlap %s, red %s, blue %s' % (colour(175, 475), colour(110, 410), colour(240, 540)))
    event('a new group: clears before %s, after %s' % (second.IsClearDepth(), second.IsClearDepthOnExit()))
)");
    // Two groups of one square each, drawn one after the other.
    const std::string groups = R"(
import os
import C_object as C
first, second = C.CGroupRenderNode(), C.CGroupRenderNode()
near = C.CLayerColor(220, 40, 40, 255, 100, 100)
far = C.CLayerColor(40, 40, 220, 255, 100, 100)
def groups():
    near.SetPos(100, 400, 5)
    far.SetPos(150, 450)
    for group, square in ((first, near), (second, far)):
        group.Enable2DDepthTest(True, True)
        group.AddChild(square)
        depth.scene.AddChild(group)
    if os.environ.get('CLEAR') == '0':
        second.SetClearDepth(False)
        first.SetClearDepthOnExit(os.environ.get('EXIT') == '1')
)";
    std::string main = groups + game;
    main.replace(main.find("    depth.Start()\n"), 0, "    groups()\n");
    std::vector<std::string> expected{"100: overlap 2828dc, red dc2828, blue 2828dc",
                                      "300: overlap dc2828, red dc2828, blue 2828dc",
                                      "500: overlap 2828dc, red dc2828, blue 2828dc",
                                      "then: overlap 2828dc, red dc2828, blue 2828dc",
                                      "a new group: clears before 1, after 0"};
    EXPECT_EQ(run(main), expected);
    expected[3] = "then: overlap dc2828, red dc2828, blue 2828dc";
    expected[4] = "a new group: clears before 0, after 0";
    EXPECT_EQ(runAgain(main, {{"CLEAR", "0"}}), expected);
    // The first group's clear on exit leaves nothing for the second to hide behind.
    expected[3] = "then: overlap 2828dc, red dc2828, blue 2828dc";
    EXPECT_EQ(runAgain(main, {{"CLEAR", "0"}, {"EXIT", "1"}}), expected);
}

// The flag through a wave and a shake: what the window showed at its edges and middle while
// each ran, and after; without the page's SetProjection(1) the wave shows the flag unchanged.
TEST_F(DocsExamples, WavesSwellANodeUnderTheThreeDProjectionAndAShakeJittersItsEdges) {
    const std::string game = onceShown("ripple", 200, 200, "dc2828", R"(
    global stage
    # (95, 200) and (303, 150) just outside the flag, (101, 101) and (298, 298) just inside.
    seen.add((colour(95, 200) == 'dc2828' or colour(303, 150) == 'dc2828',
              colour(101, 101) == '000000' or colour(298, 298) == '000000', colour(200, 200)))
    if stage == 0:
        event('before %s %s %s %s' % (colour(95, 200), colour(101, 101), colour(298, 298), colour(303, 150)))
        ripple.wave()
        event('while it runs: shown %s' % ripple.flag.IsVisible())
        stage = 1
        seen.clear()
    elif ripple.flag.GetActionsCount() == 0:
        event('%s: swelled %s, shrank %s, middle %s' % ('wave' if stage == 1 else 'shake', any(s[0] for s in seen),
                                                      any(s[1] for s in seen), sorted(set(s[2] for s in seen))))
        event('after %s %s %s %s, shown %s' % (colour(95, 200), colour(101, 101), colour(298, 298), colour(303, 150),
                                               ripple.flag.IsVisible()))
        if stage == 2:
            return 1
        ripple.shake()
        stage = 2
        seen.clear()
    return 1 if frames > 3000 else 0
)");
    std::string main = "stage = 0\nseen = set()\n" + game;
    main.replace(main.find("    ripple.Start()\n"), 0,
                 "    import C_object\n    event('rate %s' % C_object.CWaves3D(1, 1, 1, 1, 1).GetAmplitudeRate())\n");
    const std::string outside = "after 000000 dc2828 dc2828 000000, shown 1";
    EXPECT_EQ(run(main), (std::vector<std::string>{"rate 1.0", "before 000000 dc2828 dc2828 000000", "while it runs: shown 0",
                                                   "wave: swelled True, shrank True, middle ['dc2828']", outside,
                                                   "shake: swelled True, shrank True, middle ['dc2828']", outside}));
    root.writeScript("ripple.py", withoutLine(examples.at("Data/ripple.py"), "    director.SetProjection(1)"));
    EXPECT_EQ(runAgain(main, {}), (std::vector<std::string>{"rate 1.0", "before 000000 dc2828 dc2828 000000", "while it runs: shown 0",
                                                            "wave: swelled False, shrank False, middle ['dc2828']",
                                                            outside, "shake: swelled True, shrank True, middle ['dc2828']",
                                                            outside}));
}

// The boat under the sea, the mast over it, and a connected sprite under a layer added before it;
// then the canvas hidden, and the boat connected back to the scene.
TEST_F(DocsExamples, ACanvasDrawsItsConnectedLayerAtItsOwnPlaceAndADrawNodeAtItsOwn) {
    const std::string game = onceShown("underlay", 120, 120, "2828dc", R"(
    shown = 'boat %s %s, mast %s, sea %s, sprite %s' % (colour(175, 175), colour(175, 225), colour(310, 175),
                                                       colour(120, 120), colour(500, 175))
    if underlay.canvas.IsVisible():
        event(shown)
        event('connected to the canvas %s, the sea to %s' % (
            C_extend.GetNodeConnectedCanvas(underlay.boat) is underlay.canvas,
            C_extend.GetNodeConnectedCanvas(underlay.sea)))
        underlay.canvas.SetVisible(False)
        return 0
    if C_extend.GetNodeConnectedCanvas(underlay.boat) is None:
        if colour(175, 175) == '2828dc' and frames < 600:
            return 0
        event('back: ' + shown)
        return 1
    if colour(175, 225) != '000000' and frames < 600:
        return 0
    event('hidden: ' + shown)
    C_extend.ConnectNodeToCanvas(underlay.boat, None)
    return 0
)");
    // A sprite connected to the canvas, added after a blue layer under it.
    std::string main = R"(
import C_extend
import C_object as C
sprite = C.CSprite.CreateWithFile('block.png')
cover = C.CLayerColor(40, 40, 220, 255, 100, 100)
def more():
    sprite.SetPos(500, 175)
    cover.SetPos(450, 125)
    for node in (cover, sprite):
        underlay.scene.AddChild(node)
    C_extend.ConnectNodeToCanvas(sprite, underlay.canvas)
)" + game;
    main.replace(main.find("    underlay.Start()\n"), 0, "    more()\n");
    EXPECT_EQ(run(main), (std::vector<std::string>{"boat 2828dc dc2828, mast dc2828, sea 2828dc, sprite 2828dc",
                                                   "connected to the canvas True, the sea to None",
                                                   "hidden: boat 2828dc 000000, mast dc2828, sea 2828dc, sprite 2828dc",
                                                   "back: boat dc2828 dc2828, mast dc2828, sea 2828dc, sprite 2828dc"}));
    // The same sprite, not connected, stands over the layer.
    main.replace(main.find("    C_extend.ConnectNodeToCanvas(sprite"), 0, "    return\n");
    const std::vector<std::string> unconnected = runAgain(main, {});
    ASSERT_FALSE(unconnected.empty());
    EXPECT_NE(unconnected[0], "boat 2828dc dc2828, mast dc2828, sea 2828dc, sprite 2828dc");
    EXPECT_EQ(unconnected[0].rfind("boat 2828dc dc2828, mast dc2828, sea 2828dc, sprite ", 0), 0u) << unconnected[0];
}

// The page's lines and error lines; the icon drawn as the file's own sprite is; a missing file, a
// full grid and a second InitWithGridPixelSize.
TEST_F(DocsExamples, ATextureGridDrawsImagesIntoItsCellsAndAnswersTheirFrames) {
    const std::vector<std::string> errors = pageLines(examples.at("icons.err"));
    expectedMistakes = {errors[0], errors[0], errors[0]};  // the page's, then the cache's two
    const std::vector<std::string> events = run(std::string(kPrintedLines) + kWindowColours + R"(
import C_object as C
import icons
frames = 0
def Start():
    icons.Start()
    one = C.CTextureGrid()
    event('one cell %s, block %s, again %s, missing %s, made again %s' % (
        one.InitWithGridPixelSize(64, 64, 64, 64, 2), one.CreateSpriteFrameWithFileName('block.png') is not None,
        one.CreateSpriteFrameWithFileName('block.png'), icons.grid.CreateSpriteFrameWithFileName('nothere.png'),
        icons.grid.InitWithGridPixelSize(256, 256, 32, 32, 2)))
    event('%d free' % icons.grid.GetFreeGridPointCount())
    cache = C.CTextureGridCache.GetInstance()
    tiny = cache.AddTextureGrid('tiny', 64, 64, 32, 32, 2)
    event('through the cache %s %s' % (cache.AddSpriteFrameWithFileNameAndTextureGrid('block.png', tiny),
                                       cache.AddSpriteFrameWithFileNameAndTextureGridName('block.png', 'tiny')))
    file = C.CSprite.CreateWithFile('block.png')
    file.SetPos(700, 320)
    icons.scene.AddChild(file)
    icons.kept.append(file)
def Loop(seconds):
    global frames
    frames += 1
    colour = window_colours()
    if colour(480, 320) == '000000' and frames < 600:
        return 0
    event('icon %s, the file %s' % (' '.join(colour(480 + d, 320 + d) for d in (-30, -10, 0, 12, 30)),
                                    ' '.join(colour(700 + d, 320 + d) for d in (-30, -10, 0, 12, 30))))
    return 1
)");
    std::vector<std::string> expected = pageLines(examples.at("icons.out"));
    expected.push_back("one cell 1, block True, again None, missing None, made again 0");
    expected.push_back("15 free");
    expected.push_back("through the cache None None");
    ASSERT_EQ(events.size(), expected.size() + 1) << ::testing::PrintToString(events);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.end() - 1), expected);
    const std::string shown = events.back();
    const std::string icon = shown.substr(5, shown.find(", the file ") - 5);
    EXPECT_EQ(shown, "icon " + icon + ", the file " + icon);
    EXPECT_NE(icon.find_first_not_of("0 "), std::string::npos) << shown;  // not black
    // Each file that cannot be had names its script line; the full grid writes nothing.
    const std::string tooLarge = "icons.py\", line " +
        std::to_string(scriptLineOf(examples.at("Data/icons.py"), "small.CreateSpriteFrameWithFileName(")) + ",";
    const std::size_t at = output.find(errors[1]);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_NE(output.find(tooLarge, at), std::string::npos) << tooLarge << "\n" << output;
    EXPECT_EQ(occurrencesOf(output, errors[1]), 1u) << output;
    EXPECT_EQ(occurrencesOf(output, "ERROR:TextureGrid_CreateSpriteFrameWithFileName:nothere.png failed!, py stack:"), 1u)
        << output;
    for (const char* call : {"AddSpriteFrameWithFileNameAndTextureGrid:", "AddSpriteFrameWithFileNameAndTextureGridName:"})
        EXPECT_EQ(occurrencesOf(output, std::string("ERROR:TextureGridCache_") + call + "block.png failed!, py stack:\n"), 1u)
            << output;
}

// The page's answers, and the poster's two lines, the second naming the script's line.
TEST_F(DocsExamples, ARegionQuadtreeHandsOutBlocksFromTheFarCornerAndAnswersZeroForTooLarge) {
    const std::vector<std::string> events = run(std::string(kPrintedLines) + R"(
import packing
def Start():
    packing.Start()
def Loop(seconds):
    return 1
)");
    EXPECT_EQ(events, pageLines(examples.at("packing.out")));
    std::size_t at = 0;
    for (const std::string& line : pageLines(examples.at("packing.err"))) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << output;
    }
    const std::string place =
        "packing.py\", line " + std::to_string(scriptLineOf(examples.at("Data/packing.py"), "GetRegion(5, 300, 300)")) + ",";
    EXPECT_NE(output.find(place, at), std::string::npos) << place << "\n" << output;
}

}  // namespace
}  // namespace apptest
