/*
 * Checks from scripts that CSortSprite3D reorders its triangles from back to front for a camera
 * and that it loads models through its own InitWithFile. The fixture writes a model of three
 * separate triangles and makes a camera, and the tests call the script methods on sprites built
 * from that model. To see a result, a frame has to run first so that posted sorts take effect;
 * then the index buffer's shadow copy is read in a render task and turned back into triangle
 * numbers. Refused arguments must leave the order alone, and a sprite whose file is missing
 * answers None with a warning.
 */
#include <cstring>

#include "Sprite3DBindingSupport.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/IndexBuffer.h"
#include "sprite3d/SortSprite3D.h"

namespace engine::testing {
namespace {

// Three triangles of the sub-mesh "tri" at z = 9, 5 and 7: 1, 5 and 3 in front of a camera at
// z = 10 looking down -z.
constexpr const char* kTriangleWriter = R"(
from C_object import CSortSprite3D, CCamera
def triangle_model(path):
    verts = []
    for z in (9, 5, 7):
        verts += [-1, -1, z, 1, -1, z, 0, 1, z]
    model = {'version': '1.10',
             'meshes': [{'attributes': [{'size': 3, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_POSITION'}],
                         'vertices': verts,
                         'parts': [{'id': 'tri', 'indices': list(range(9)), 'aabb': [-1, -1, 5, 1, 1, 9]}]}],
             'materials': [{'id': 'm', 'textures': []}], 'nodes': [node('tri', ['tri'])]}
    with open(path, 'w') as f:
        json.dump(model, f)
    return path
tri = triangle_model(os.path.join(folder, 'tri.c3t'))
cam = CCamera.CreatePerspective(60, 1, 0.1, 100)
cam.SetPos(0, 0, z=10)
)";

class SortSprite3DBinding : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        run(kTriangleWriter);
    }
    // The triangle at each place of the sprite's index buffer, after the posted sorts ran.
    std::vector<int> triangleOrder(const char* variable) {
        frames(1);
        Sprite3D* s = sprite(variable);
        EXPECT_NE(s, nullptr);
        // EXPECT_NE does not leave the function, so this return keeps a dead or empty sprite from
        // being dereferenced below.
        if (!s || s->getMeshes().empty()) return {};
        std::vector<int> order;
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        // The task writes to order by reference, so the flush below has to finish before order is
        // returned.
        manager->postRenderFlushTask([&] {
            const std::vector<std::uint8_t>& copy =
                s->getMeshes()[0]->getProxy()->getMeshIndexDataProxy()->getIndexBuffer()->getShadowCopy();
            // A triangle is three 16-bit indices, 6 bytes. The bound skips an incomplete record at
            // the end.
            for (std::size_t t = 0; t + 6 <= copy.size(); t += 6) {
                std::uint16_t first;
                // The buffer holds plain bytes, so the index is copied out instead of being read
                // through a cast pointer.
                std::memcpy(&first, copy.data() + t, 2);
                // Triangle t owns vertices 3t to 3t + 2, so any of its corners gives t: index 3, 4
                // or 5 gives 1.
                order.push_back(first / 3);
            }
        });
        manager->flushRenderThread();
        return order;
    }
};

TEST_F(SortSprite3DBinding, SortsForALiveCameraOnlyAndRaisesForAnythingElse) {
    run("s = CSortSprite3D(tri)");
    ASSERT_NE(dynamic_cast<SortSprite3D*>(sprite("s")), nullptr);
    // Anything but a live camera raises, and sorts nothing.
    for (const char* call : {"s.SortTrianglesByCamera(None)", "s.SortTrianglesByCamera(3)",
                             "s.SortTrianglesByCamera(CCamera.__new__(CCamera))"})
        EXPECT_EQ(raised(call), "TypeError") << call;
    // A mesh name that matches nothing is no error. The untouched order 0, 1, 2 below covers this
    // call and the three refused ones together.
    EXPECT_EQ(evalText("s.SortTrianglesByCamera(cam, meshName='other')"), "None");
    EXPECT_EQ(triangleOrder("s"), (std::vector<int>{0, 1, 2}));
    run("s.SortTrianglesByCamera(cam)");
    // The camera stands at z = 10, so the triangles at z = 9, 5 and 7 are 1, 5 and 3 away.
    // Farthest first gives 1, 2, 0.
    EXPECT_EQ(triangleOrder("s"), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(raised("s.SortTrianglesByCamera()"), "TypeError");
}

TEST_F(SortSprite3DBinding, OwnInitWithFileBeforeTheSprite3DSet) {
    run("e = CSortSprite3D()");
    // Python evaluates the tuple from left to right, so the first GetMeshList runs before the load
    // and the second after it. The missing file comes last and answers 0.
    EXPECT_EQ(evalText("(type(e).__name__, e.GetMeshList(), e.InitWithFile(tri), e.GetMeshList(), "
                       "e.InitWithFile(os.path.join(folder, 'none.c3t'), pixelFormat=2), "
                       "hasattr(e, 'InitWithFileAsync'), hasattr(e, 'PlayAnim'), hasattr(e, 'AddChild'))"),
              "('CSortSprite3D', [], 1, ['tri'], 0, True, True, True)");
    EXPECT_EQ(logCount("SortSprite3D::initWithFile failed!"), 1);
    run("dead = CSortSprite3D(os.path.join(folder, 'none.c3t'))");
    EXPECT_EQ(sprite("dead"), nullptr);
    // The constructor loads by the same path as InitWithFile, so the line counted once above is
    // now counted twice.
    EXPECT_EQ(logCount("SortSprite3D::initWithFile failed!"), 2);
    EXPECT_EQ(evalText("dead.SortTrianglesByCamera(cam)"), "None");
    EXPECT_EQ(logCount("Warning: SortSprite3D SortTrianglesByCamera failed!"), 1);
}

}  // namespace
}  // namespace engine::testing
