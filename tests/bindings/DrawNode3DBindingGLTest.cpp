// CDrawNode3D through scripts, as start-up places it in C_object: primitives reach the twin,
// bad arguments are printed and draw nothing (DrawCircle raises), the setters leave no error
// pending, and SetMaterialObj takes a CMaterialObj or None and refuses anything else.
#include "ResourceGLHost.h"
#include "engine/3d/DrawNode3D.h"
#include "engine/3d/DrawNode3DProxy.h"
#include "engine/3d/MaterialObj.h"
#include "engine/base/ThreadTaskManager.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

class DrawNode3DBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        addExtendTypes();
        run("from C_object import CDrawNode3D, CMaterialObj\nd = CDrawNode3D()");
    }
    DrawNode3D* node(const char* variable = "d") {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<DrawNode3D*>(Python::liveRef(wrapper.get()));
    }
    // Line and triangle vertices of the script's node, once the frame's tasks ran.
    std::array<int, 2> counts() {
        frames(1);
        DrawNode3D* n = node();
        std::array<int, 2> c{-1, -1};
        if (!n) return c;
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        manager->postRenderFlushTask([&] {
            c[0] = n->getProxy()->buffer(DrawNode3DProxy::kLines).count;
            c[1] = n->getProxy()->buffer(DrawNode3DProxy::kTriangles).count;
        });
        manager->flushRenderThread();
        return c;
    }
};

TEST_F(DrawNode3DBinding, PrimitivesFromScripts) {
    run("d.DrawLine(0, 0, 0, 1, 2, 3, 255, 0, 0, 255)\n"
        "d.DrawCube(*([0.0] * 24 + [255, 255, 255, 255]))\n"
        "d.DrawTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 255, 0, 255)\n"
        "d.DrawPolygon([(0, 0, 0), (10, 0, 0), (10, 10, 0), (0, 10, 0)], 255, 0, 0, 255, 2.0, 0, 255, 0, 255)\n"
        "d.DrawQuadraticBezier(0, 0, 0, 1, 1, 1, 2, 0, 0, 3, 255, 255, 255, 255)\n"
        "d.DrawCubicBezier(0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 5, 255, 255, 255, 255)\n"
        "d.DrawCircle(0, 0, 0, 3, 8, 255, 255, 255, 255)\n"
        "d.DrawCircle(0, 0, 0, 3, 8, 255, 255, 255, 255, normalY=1, normalZ=0, drawLineToCenter=True)\n"
        "d.DrawCircle(0, 0, 0, 3, 12, 255, 255, 255, 255, solid=True)\n");
    // Lines: 2 + 24 + 6 + 10 + 16 + 18; triangles: 3 + 30 + 36.
    EXPECT_EQ(counts(), (std::array<int, 2>{76, 69}));
    EXPECT_EQ(evalText("d.GetBlendFunc()"), "(770, 771)");
    run("d.SetBlendFunc(1, 1)");
    EXPECT_EQ(evalText("d.GetBlendFunc()"), "(1, 1)");
    run("d.Clear()");
    EXPECT_EQ(counts(), (std::array<int, 2>{0, 0}));
    // Node methods follow the node's own.
    EXPECT_EQ(evalLong("hasattr(d, 'SetVisible') and hasattr(d, 'AddChild')"), 1);
}

TEST_F(DrawNode3DBinding, BadArgumentsArePrintedAndDrawNothing) {
    const int printed = logCount("TypeError");
    EXPECT_EQ(evalText("(d.DrawLine(0, 0, 0, 1, 2, 3, 4, 255, 0, 0, 255), d.DrawTriangle(1, 2),"
                       " d.DrawCube(1), d.DrawQuadraticBezier('a'), d.DrawCubicBezier(), d.SetBlendFunc('a', 1))"),
              "(None, None, None, None, None, None)");
    EXPECT_EQ(evalText("(d.DrawPolygon([], 1, 1, 1, 1, 0, 0, 0, 0, 0),"
                       " d.DrawPolygon([(0, 0, 0), (1, 0), (1, 1, 0)], 1, 1, 1, 1, 0, 0, 0, 0, 0))"),
              "(None, None)");
    // The setters print too: no error stays pending behind their None.
    EXPECT_EQ(evalText("(d.SetLineWidth('w'), d.SetDepthTestEnabled('x'), d.SetMaterialObj())"),
              "(None, None, None)");
    EXPECT_EQ(logCount("TypeError") - printed, 10);
    EXPECT_EQ(counts(), (std::array<int, 2>{0, 0}));
    EXPECT_EQ(raised("d.DrawCircle(0, 0, 0, 'r', 8, 1, 1, 1, 1)"), "TypeError");
    EXPECT_EQ(raised("d.DrawCircle(0, 0, 0, 3, 8, 1, 1, 1, 1, normalW=1)"), "TypeError");
}

TEST_F(DrawNode3DBinding, MaterialsAreTakenOrRefused) {
    run("m = CMaterialObj()\nm.SetForceDepthWrite(1)\nd.SetMaterialObj(m)\nd.SetLineWidth(2.5)\n"
        "d.SetDepthTestEnabled(0)");
    Python::PyRef material = eval("m");
    EXPECT_EQ(node()->getMaterialObj(), dynamic_cast<MaterialObj*>(Python::liveRef(material.get())));
    EXPECT_EQ(node()->getLineWidth(), 2.5f);
    run("d.SetMaterialObj(None)");
    EXPECT_EQ(node()->getMaterialObj(), nullptr);
    // Anything but a live material is refused, and the material stays as it was.
    run("d.SetMaterialObj(m)");
    EXPECT_EQ(raised("d.SetMaterialObj(CDrawNode3D())"), "TypeError");
    EXPECT_EQ(raised("d.SetMaterialObj(5)"), "TypeError");
    EXPECT_NE(node()->getMaterialObj(), nullptr);
}

}  // namespace
}  // namespace engine::testing
