// CMotionStreak3D through scripts, as start-up places it in C_object: creation with its nodes
// and texture, the refused and missing arguments, the texture and blend methods, and the dead
// wrapper a streak without texture leaves.
#include "ResourceGLHost.h"
#include "engine/3d/MotionStreak3D.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

class MotionStreak3DBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        addExtendTypes();
        run("from C_object import CMotionStreak3D\nn1 = CNode()\nn2 = CNode()\nt = CTexture2D()\nu = CTexture2D()");
    }
    MotionStreak3D* streak(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<MotionStreak3D*>(Python::liveRef(wrapper.get()));
    }
};

TEST_F(MotionStreak3DBinding, AStreakFromItsNodesAndTexture) {
    upload("s = CMotionStreak3D(n1, n2, 0.5, -1, t, colorG=7)");
    MotionStreak3D* s = streak("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getDisplayedColor(), Color3B(255, 7, 255));
    EXPECT_EQ(evalText("(s.GetBlendFunc(), s.GetTexture() is t)"), "((770, 771), True)");
    upload("s.SetTexture(u)\ns.SetBlendFunc(1, 1)\ns.Start()\ns.Stop(removeExist=True)\ns.Stop()");
    EXPECT_EQ(evalText("(s.GetBlendFunc(), s.GetTexture() is u)"), "((1, 1), True)");
    EXPECT_EQ(raised("s.SetTexture(None)"), "TypeError");
    EXPECT_EQ(raised("s.SetTexture(n1)"), "TypeError");
    EXPECT_EQ(evalText("s.GetTexture() is u"), "True");
    EXPECT_EQ(evalLong("hasattr(s, 'SetVisible') and hasattr(s, 'AddChild')"), 1);
}

TEST_F(MotionStreak3DBinding, MissingArgumentsLeaveADeadWrapperAndWrongOnesRaise) {
    const int before = logCount("ERROR:motion streak node1, node2 or texture is none!");
    run("a = CMotionStreak3D(n1, n2, 1.0, -1)\nb = CMotionStreak3D(n1, None, 1.0, -1, t)");
    EXPECT_EQ(logCount("ERROR:motion streak node1, node2 or texture is none!") - before, 2);
    EXPECT_EQ(streak("a"), nullptr);
    const int warned = logCount("is inexistence");
    EXPECT_EQ(evalText("(a.Start(), a.GetBlendFunc(), a.GetTexture())"), "(None, None, None)");
    EXPECT_EQ(logCount("is inexistence") - warned, 3);
    // Anything but nodes and a texture is refused.
    EXPECT_EQ(raised("CMotionStreak3D(n1, n2, 1.0, -1, n1)"), "TypeError");
    EXPECT_EQ(raised("CMotionStreak3D(t, n2, 1.0, -1, t)"), "TypeError");
    EXPECT_EQ(raised("CMotionStreak3D(5, n2, 1.0, -1, t)"), "TypeError");
    // A fade that leaves no samples is refused by the streak itself.
    const int refused = logCount("ERROR:Motion Streak has not pass a valid param.");
    run("z = CMotionStreak3D(n1, n2, 0.0, -1, t)");
    EXPECT_EQ(logCount("ERROR:Motion Streak has not pass a valid param.") - refused, 1);
    EXPECT_EQ(streak("z"), nullptr);
}

}  // namespace
}  // namespace engine::testing
