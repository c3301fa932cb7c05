// What the reference entries of cameras, render textures and the ray tests say, run through the
// real program: each case is a script expression and the answer its entry names (window points
// with y up, depth 0 to 1, flag indices, the box a 3D sprite is tested by, what a miss answers).
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

// The scene the cases look at: a 100 x 100 layer at (100, 100); the cube turned 45 degrees about
// z at the origin, and drawn 40 points wide at (800, 100); a perspective camera; and two 64 x 32
// render textures filled red with a yellow square on camera 1's mask drawn at (0, 0), one in
// Start, before the scene's first frame, the other in the second frame; the first stands at
// (500, 400).
const char* const kScene = R"(
import C_ext
import C_extend
import C_math
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
layer = C.CLayerColor(255, 0, 0, 255, 100, 100)
crate, plain = C.CSprite3D('cube.obj'), C.CSprite3D('cube.obj')
eye = C.CCamera.CreatePerspective(60, 1.5, 10, 2000)
early, late = C.CRenderTexture(64, 32), C.CRenderTexture(64, 32)
yellow = C.CLayerColor(255, 255, 0, 255, 16, 16)
yellow.SetCameraMask(1)
# A viewport camera over the window's left 300 points and a camera drawing into the upper right
# quarter of a frame buffer, each seeing a full-window layer of its own.
part, picture = C.CViewportCamera(), C.CCamera()
buffer = C.CFrameBuffer(100, 100)
blue, white = C.CLayerColor(0, 0, 255, 255), C.CLayerColor(255, 255, 255, 255)
for camera, flag, seen in ((part, 2, blue), (picture, 3, white)):
    camera.SetCameraFlag(flag)
    seen.SetCameraMask(flag)
    scene.AddChild(camera)
    scene.AddChild(seen)
part.SetViewport(0, 0, 300, 640)
picture.SetFrameBuffer(buffer)
picture.SetViewport(0.5, 0.5, 0.5, 0.5)
buffer.SetClearColor(0, 255, 0, 255)
def fill(texture):
    texture.BeginWithClear(255, 0, 0, 255)
    yellow.Visit()
    texture.End()
dead = C.CNode()
dead.Destroy()
def designed(x, y, width, height):  # a 100 x 100 texture covering a rectangle, the layer drawn in it
    texture = C.CRenderTexture(100, 100)
    texture.SetDesignSize(x, y, width, height)
    texture.BeginWithClear(0, 0, 0, 255)
    layer.Visit()
    texture.End()
    return [texture.GetTexture().GetPixel(*at)[0] for at in ((25, 25), (75, 75))]
def r(values, digits=0):
    return tuple(round(v, digits) if digits else round(v) for v in values)
def flags(*indices):
    answers = []
    for index in indices:
        eye.SetCameraFlag(index)
        answers.append(eye.GetCameraFlag())
    return answers
def mask(value, **options):
    node = C.CNode()
    node.SetCameraMask(value, **options)
    return node.GetCameraMask(bitwise=True), node.GetCameraMask()
def child_masks():
    answers = []
    for auto in (True, False):
        parent, child = C.CNode(), C.CNode()
        parent.SetCameraMask(2)
        parent.SetAutoChildCameraMask(auto)
        parent.AddChild(child)
        answers.append(child.GetCameraMask())
    return tuple(answers)
def mesh_hit(x, y):
    triangles = C_extend.GetSprite3DTriangleList('cube.obj')
    for first in range(0, len(triangles), 3):
        corners = [vertex[:3] for vertex in triangles[first:first + 3]]
        point = C_math.IntersectRayWithTriangle((x, y, 5), (x, y, -5), *corners, node=crate)
        if point:
            return r(point, 2)
def window(*points):
    pixels = C_ext.GetBitmap(960, 640)
    return ['%02x%02x%02x' % tuple(pixels[((639 - y) * 960 + x) * 4 + k] for k in (2, 1, 0)) for x, y in points]
def Start():
    layer.SetPos(100, 100)
    scene.AddChild(layer)
    crate.SetRotation3D(0, 0, 45)
    scene.AddChild(crate)
    plain.SetScale(40)
    plain.SetPos(800, 100, 0)
    scene.AddChild(plain)
    fill(early)
    early.SetPos(500, 400)
    scene.AddChild(early)
    director.RunWithScene(scene)
frames = 0
def Loop(seconds):
    global frames
    frames += 1
    if frames == 2:
        fill(late)
    if frames < 4:
        return 0
    global cam
    cam = scene.GetDefaultCamera()
    for case in CASES:
        event('%s -> %s' % (case, outcome(lambda: eval(case))))
    return 1
)";

TEST(CameraRayReferenceEndToEnd, TheEntriesOfCamerasRenderTexturesAndRayTestsAnswerWhatTheySay) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Unproject and Project: window points with y up, depth 0 on the near plane, 1 on the far.
        {"r(cam.Unproject(960, 640, 480, 0, 0))", "(480, 0, 1024)"},
        {"r(cam.Unproject(960, 640, 0, 640, 1))", "(0, 640, -1024)"},
        {"r(cam.Unproject(480, 320, 240, 160, 0.5))", "(480, 320, 0)"},
        {"r(cam.Project(480, 640, -1024, getZ=True), 3)", "(480.0, 640.0, 1.0)"},
        {"r(cam.Project(240, 160, 0, viewportW=0))", "(240, 160)"},
        {"r(eye.Project(*eye.Unproject(960, 640, 100, 200, 0.5), getZ=True), 3)", "(100.0, 200.0, 0.5)"},
        {"C.CCamera().GetType(), r(C.CCamera().Unproject(960, 640, 960, 640, 0))", "(2, (960, 640, 1024))"},
        {"eye.GetType(), eye.GetCameraFlag()", "(1, 0)"},
        {"C.CCamera.CreatePerspective(60, 1.5, 0.5, 100).GetType()", "1"},
        // Viewports: window points for a viewport camera, fractions of a camera's frame buffer.
        {"window((50, 600), (290, 20), (310, 600), (900, 600))", "['0000ff', '0000ff', '000000', '000000']"},
        {"buffer.GetTexture().GetPixel(10, 10), buffer.GetTexture().GetPixel(40, 90), buffer.GetTexture().GetPixel(60, 60)",
         "((0, 255, 0, 255), (0, 255, 0, 255), (255, 255, 255, 255))"},
        // Flags and masks are bit indices; 16 to 31 leave none, only bits 0 to 8 read back.
        {"flags(3, 20, 35, 12, 0)", "[3, 9, 3, 9, 0]"},
        {"mask(3), mask(20), mask(6, bitwise=True), mask(0)", "((8, 3), (0, 9), (6, 1), (1, 0))"},
        {"child_masks()", "(2, 0)"},
        {"eye.SetSkyboxBackground(*['missing.png'] * 6)", "1"},
        // A 2D node's rectangle, its diamond or nothing; a hit up to 1 % past the end.
        {"layer.CheckIntersectWithRay(110, 190, 100, 110, 190, -100)", "(1, 110.0, 190.0, 0.0)"},
        {"layer.CheckIntersectWithRay(110, 190, 100, 110, 190, -100, type=1)", "(0, 0.0, 0.0, 0.0)"},
        {"layer.CheckIntersectWithRay(150, 150, 100, 150, 150, -100, type=1)", "(1, 150.0, 150.0, 0.0)"},
        {"layer.CheckIntersectWithRay(150, 150, 100, 150, 150, -100, type=2)", "(0, 0.0, 0.0, 0.0)"},
        {"layer.CheckIntersectWithRay(150, 150, 100, 150, 150, 2)", "(0, 0.0, 0.0, 0.0)"},
        {"layer.CheckIntersectWithRay(150, 150, 100, 150, 150, 0.5)", "(1, 150.0, 150.0, 0.0)"},
        {"layer.CheckIntersectWithRay(110, 140, 100, 110, 140, -100, localRectWidth=50, localRectHeight=50)",
         "(1, 110.0, 140.0, 0.0)"},
        {"layer.CheckIntersectWithRay(110, 190, 100, 110, 190, -100, localRectWidth=50, localRectHeight=50)",
         "(0, 0.0, 0.0, 0.0)"},
        // A 3D sprite's box in world space, whatever the type, where its mesh is not.
        {"r(crate.GetAABB(), 2)", "(-0.71, -0.71, -0.5, 0.71, 0.71, 0.5)"},
        {"r(crate.CheckIntersectWithRay(0.6, 0.6, 5, 0.6, 0.6, -5, type=7), 2)", "(1, 0.6, 0.6, 0.5)"},
        {"mesh_hit(0.6, 0.6), mesh_hit(0.3, 0.3)", "(None, (0.3, 0.3, 0.5))"},
        // C_math's node functions: world space, and neutral answers for no node.
        {"r(C_math.GetNodeToWorldTransform(layer)[12:15]), r(C_math.GetNodeBoundingBoxInWorldSpace(layer))",
         "((100, 100, 0), (100, 100, 100, 100))"},
        {"r(C_math.Vec3ConvertToNodeSpace(layer, (150, 120, 0))), r(C_math.Vec3ConvertToWorldSpace(layer, (1, 0, 0)))",
         "((50, 20, 0), (1, 0, 0))"},
        {"C_math.GetNodeRotationQuat(None), C_math.GetNodeBoundingBoxInWorldSpace(None), "
         "C_math.ConvertNodeToOtherNodeTransform(None, layer)",
         "((0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0, 0.0), ((0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0), (1.0, 1.0, 1.0)))"},
        {"C_math.GetNodeBoundingBoxInWorldSpace(dead), C_math.Point3ConvertToWorldSpace(dead, (1, 2, 3))",
         "((0.0, 0.0, 0.0, 0.0), (1.0, 2.0, 3.0))"},
        {"C_math.GetNodeToParentTransform(None) == (1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, "
         "0.0, 1.0)",
         "True"},
        // The triangle and box tests of C_math and what they miss.
        {"C_math.IntersectRayWithTriangle((0, 0, 5), (0, 0, -5), (-1, -1, 0), (1, -1, 0), (0, 1, 0))", "(0.0, 0.0, 0.0)"},
        {"C_math.IntersectRayWithTriangle((-0.5, 0.5, 5), (-0.5, 0.5, -5), (1, 1, 0), (1, -1, 0), (-1, -1, 0))",
         "None"},
        {"C_math.IntersectRayWithTriangle((-0.5, 0.5, 5), (-0.5, 0.5, -5), (1, 1, 0), (1, -1, 0), (-1, -1, 0), "
         "checkSymmetry=True)",
         "(-0.5, 0.5, 0.0)"},
        {"C_math.IntersectRayWithTriangle((0, 0, 5), (0, 0, 1), (-1, -1, 0), (1, -1, 0), (0, 1, 0))", "None"},
        {"C_math.IntersectRayWithTriangle((0, 0, 5), (0, 0, 0.04), (-1, -1, 0), (1, -1, 0), (0, 1, 0))",
         "(0.0, 0.0, 0.0)"},
        {"C_math.IntersectRayWithTriangleD((0, 0, 5), (0, 0, 0.04), (-1, -1, 0), (1, -1, 0), (0, 1, 0))", "None"},
        {"C_math.IntersectRayWithTriangle((0, 0, 0), (0, 0, -5), (-1, -1, 0), (1, -1, 0), (0, 1, 0))", "None"},
        {"C_math.IntersectRayWithTriangle((0, 0, 5), (0, 0, -5), (0, 0, 0), (0, 0, 0), (0, 0, 0))", "None"},
        {"r(C_math.IntersectRayWithTriangle((100, 100.5, 5), (100, 100.5, -5), (-1, -1, 0), (1, -1, 0), (0, 1, 0), "
         "node=layer), 1)",
         "(100.0, 100.5, 0.0)"},
        {"C_math.IntersectRayWithAABB((0, 0, 5), (0, 0, -5), (-1, -1, -1, 1, 1, 1))", "(0.0, 0.0, 1.0)"},
        {"C_math.IntersectRayWithAABB((0, 0, 0), (0, 0, -5), (-1, -1, -1, 1, 1, 1))", "None"},
        {"C_math.IntersectRayWithAABB((1, 1, 5), (1, 1, -5), (-1, -1, -1, 1, 1, 1))", "None"},
        {"C_math.IntersectRayWithAABB((0, 0, 5), (0, 0, 2), (-1, -1, -1, 1, 1, 1))", "None"},
        {"C_extend.GetSprite3DTriangleList('missing.obj'), C_extend.GetSprite3DTriangleList(5)", "([], None)"},
        // An .obj without a material file draws white; a missing one gives a dead object.
        {"window((800, 100)), C.CSprite3D('missing.obj').GetID()", "(['ffffff'], 0)"},
        {"C_extend.GetSprite3DTriangleList('cube.obj', getNormal=True)[:2]",
         "[(-0.5, -0.5, 0.5, 0.0, 0.0), (0.5, -0.5, 0.5, 0.0, 0.0)]"},
        // A render texture: centred on its position, sized in whole pixels, what Visit draws.
        {"early.GetAnchorPoint(), early.GetContentSize()", "((0.0, 0.0), (0.0, 0.0))"},
        {"window((469, 385), (530, 414), (467, 400), (533, 400), (500, 383), (500, 417))",
         "['ffff00', 'ff0000', '000000', '000000', '000000', '000000']"},
        {"early.GetTexture().GetPixel(5, 5), late.GetTexture().GetPixel(5, 5), late.GetTexture().GetPixel(40, 5)",
         "((255, 255, 0, 255), (255, 0, 0, 255), (255, 0, 0, 255))"},
        {"designed(0, 0, 200, 200), designed(0, 0, 0, 200), designed(100, 100, 100, 100)",
         "([0, 255], [0, 0], [255, 255])"},
        {"C.CRenderTexture(32.7, 16).GetTexture().GetContentSizeInPixels()", "(32.0, 16.0)"},
        {"C.CRenderTexture(0, 16).GetTexture().GetContentSizeInPixels()", "(1.0, 16.0)"},
        {"C.CRenderTexture(8, 8, format=3).GetID() != 0, C.CRenderTexture(8, 8, format=5).GetID()", "(True, 0)"},
        {"early.SaveToFile('x' * 300 + '.png', True), early.SaveToFile('shot.tga', False), "
         "early.SaveToFile('shot.png', True)",
         "(False, False, True)"},
    };
    std::string table = "CASES = [\n";
    std::vector<std::string> expected;
    for (const auto& [expression, answer] : cases) {
        table += "    " + std::string(1, '"') + expression + "\",\n";
        expected.push_back(expression + " -> " + answer);
    }
    table += "]\n";
    GameRoot root;
    root.writeScript("../Resources/cube.obj", cubeObjText());
    root.writeGame(table + kScene);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), expected.size()) << result.output;
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], expected[i]);
    // The lines the entries name.
    for (const char* line : {"You should not set Camera near plane:0.500000 less then 1.0f, Engine clamp to 1.0f",
                             "Error:RenderTexture::initWithWidthAndHeight should not w/h < 1!",
                             "[missing.png] [Loading] createImage can not find file from path!",
                             "[missing.obj] [Loading] Bundle3D::getTrianglesList file not found",
                             "ERROR: RT:save file path:", "not find diffuse texture, use default texture instead!",
                             "CSprite3D init failed!: missing.obj"})
        EXPECT_NE(result.engineLog.find(line), std::string::npos) << line << "\n" << result.engineLog;
}

}  // namespace
}  // namespace apptest
