// The real program paints a camera's skybox background wherever the camera draws: into the
// window, and into a CFrameBuffer after the buffer's own clear, read back from the window where a
// sprite shows the buffer.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Two perspective cameras with the same light-blue sky: flag 1 into the window, flag 2 into a
// 200 x 200 buffer cleared to red, which a sprite on the default camera shows at the window's top
// right. Neither camera has anything else to draw.
TEST(SkyboxFrameBufferEndToEnd, ACameraDrawingIntoAFrameBufferPaintsItsSkyOverTheBuffersClear) {
    GameRoot root;
    ASSERT_EQ(std::system(("convert -size 8x8 'xc:rgb(40,200,255)' PNG32:'" + root.path() + "/Resources/sky.png'").c_str()),
              0);
    root.writeGame(R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
window_eye = C.CCamera.CreatePerspective(60, 960 / 640, 10, 3000)
mirror = C.CCamera.CreatePerspective(60, 1, 10, 3000)
buffer = C.CFrameBuffer(200, 200)
shown = C.CSprite.CreateWithTexture(buffer.GetTexture())
answers = []
def Start():
    for camera, flag in ((window_eye, 1), (mirror, 2)):
        camera.SetCameraFlag(flag)
        camera.SetPos(480, 320, 800)
        camera.LookAt(480, 320, 0, 0, 1, 0)
        answers.append(camera.SetSkyboxBackground(*["sky.png"] * 6))
        scene.AddChild(camera)
    buffer.SetClearColor(255, 0, 0, 255)
    mirror.SetFrameBuffer(buffer)
    shown.SetPos(850, 530)
    scene.AddChild(shown)
    director.RunWithScene(scene)
def at(pixels, x, y):
    offset = ((639 - y) * 960 + x) * 4
    return '(%d, %d, %d)' % (pixels[offset + 2], pixels[offset + 1], pixels[offset])
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames < 8:
        return 0
    pixels = C_ext.GetBitmap(960, 640)
    event('answers %s, window %s, buffer %s' % (answers, at(pixels, 200, 200), at(pixels, 850, 530)))
    return 1
)");
    runToCleanEnd(root);
    EXPECT_EQ(root.events(),
              std::vector<std::string>{"answers [1, 1], window (40, 200, 255), buffer (40, 200, 255)"});
}

}  // namespace
}  // namespace apptest
