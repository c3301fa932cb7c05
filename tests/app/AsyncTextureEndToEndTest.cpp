// The real program loads textures asynchronously as a game does, without naming a format: a
// sprite sheet through AddSpriteFramesWithFileAsync, an image through AddImageAsync and an
// AddImage of the cache with EnableAsync. Each texture answers the format its upload used (the
// image's RGBA8888), its pixels through GetPixel and DumpPixelData, and the sheet's texture
// counts its bytes toward the texture memory limit: once only the cache holds it, a limit below
// its 1024 bytes evicts it. The image's texture stays with the script until the program ends,
// and its twin still goes with it (the sanitized suite checks for leaks at exit).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

const char* const kAsyncTextureGame = R"(
import C_object as C
frames = 0
keep = {}
described = []

def describe(name, texture):
    data, bpp = texture.DumpPixelData()
    last = tuple(data[-4:]) if data else None
    first = tuple(data[:4]) if data else None
    event('%s format %d pixels %s %s %s %s dump %d %s %s' % (
        name, texture.GetPixelFormat(), texture.GetPixel(2, 2), texture.GetPixel(12, 2), texture.GetPixel(2, 12),
        texture.GetPixel(12, 12), bpp, first, last))
    described.append(name)

def sheet_loaded(param):
    frame = C.CSpriteFrameCache.GetInstance().GetSpriteFrameByName('quad')
    describe('sheet %d' % param, frame.GetTexture())
    event('cached %d' % (C.CTextureCache.GetInstance().GetTextureForKey('quad.png') is not None))

def image_loaded(texture, param):
    describe('image %d' % param, texture)
    keep['image'] = texture

def Start():
    cache = C.CTextureCache.GetInstance()
    event('lru %s' % cache.EnableTextureLru())
    cache.SetTextureLruMaxSize(512)
    C.CSpriteFrameCache.GetInstance().AddSpriteFramesWithFileAsync('quad.plist', sheet_loaded, 1)
    cache.AddImageAsync('second.png', image_loaded, 2)
    cache.EnableAsync(1)
    keep['third'] = cache.AddImage('third.png')
    cache.EnableAsync(0)
    scene = C.CScene()
    keep['scene'] = scene
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    if 'third' in keep and keep['third'].GetResState() == 2:
        describe('third', keep.pop('third'))
    if len(described) == 3 and 'removed' not in keep:
        C.CSpriteFrameCache.GetInstance().RemoveSpriteFramesFromFile('quad.plist')
        keep['removed'] = frames
    if keep.get('removed', frames) + 10 == frames:
        event('after the frames went: cached %d' % (C.CTextureCache.GetInstance().GetTextureForKey('quad.png') is not None))
        return 1
    return 1 if frames > 600 else 0
)";

const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict><key>quad</key><dict><key>frame</key><string>{{0,0},{16,16}}</string>
<key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{16,16}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>quad.png</string>
<key>size</key><string>{16,16}</string></dict>
</dict></plist>
)";

// A 16 x 16 RGBA image in quadrants: red top left, green top right, blue bottom left, white
// bottom right (image rows top first).
void writeQuadrants(const std::string& path) {
    const std::string command = "convert -size 16x16 xc:white -fill red -draw 'rectangle 0,0 7,7' -fill lime -draw "
                                "'rectangle 8,0 15,7' -fill blue -draw 'rectangle 0,8 7,15' PNG32:'" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(AsyncTextureEndToEnd, AsynchronousTexturesAnswerTheirUploadedFormatPixelsAndBytes) {
    GameRoot root;
    for (const char* name : {"quad.png", "second.png", "third.png"}) writeQuadrants(root.path() + "/Resources/" + name);
    std::ofstream(root.path() + "/Resources/quad.plist") << kSheet;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kAsyncTextureGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string quadrants =
        " format 2 pixels (255, 0, 0, 255) (0, 255, 0, 255) (0, 0, 255, 255) (255, 255, 255, 255) dump 4 "
        "(255, 0, 0, 255) (255, 255, 255, 255)";
    const std::vector<std::string> events = root.events();
    ASSERT_FALSE(events.empty()) << result.output;
    EXPECT_EQ(events.front(), "lru 1");
    EXPECT_EQ(events.back(), "after the frames went: cached 0") << result.engineLog;
    // The three loads complete on different workers, in any order.
    std::vector<std::string> sorted = events;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"after the frames went: cached 0", "cached 1", "image 2" + quadrants,
                                                "lru 1", "sheet 1" + quadrants, "third" + quadrants}))
        << result.output << result.engineLog;
}

}  // namespace
}  // namespace apptest
