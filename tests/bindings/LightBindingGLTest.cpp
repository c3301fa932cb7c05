// The four light types through scripts, as start-up places them in C_object: constructors with
// tuple arguments, the shared light methods and each type's own.
#include "ResourceGLHost.h"
#include "engine/3d/Light3D.h"
#include "script/ExtendObjectTypes.h"
#include "script/PyRef.h"
#include "script/RefObject.h"

namespace engine::testing {
namespace {

// Directions to four places, without the sign of zero.
constexpr const char* kRounded = "tuple(round(v, 4) + 0.0 for v in ";

// Builds one light of each type from script tuples and compares what scripts are told with the
// state of the BaseLight behind the wrapper. addExtendTypes has to run before the import, since it
// places the light types in C_object. The four lights live in script globals a, d, p and s, and
// light() looks them up by those names whenever a test needs the C++ side.
class LightBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        addExtendTypes();
        run("from C_object import CAmbientLight, CDirectionLight, CPointLight, CSpotLight\n"
            "a = CAmbientLight((10, 20, 30))\n"
            "d = CDirectionLight((1.0, 0.0, 0.0), (255, 0, 0))\n"
            "p = CPointLight((0, 255, 0), 5.0)\n"
            "s = CSpotLight((0.0, -1.0, 0.0), (0, 0, 255), 0.5, 0.75, 9.0)\n");
    }
    // Returns null for a dead wrapper, as the dynamic_cast of a null Ref stays null. The pointer
    // is not retained and the local wrapper reference ends on return, so it is good only while the
    // script variable keeps its light.
    BaseLight* light(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<BaseLight*>(Python::liveRef(wrapper.get()));
    }
};

TEST_F(LightBinding, ConstructorsBuildTheirKindFromTuples) {
    struct Case {
        const char* variable;
        LightType type;
        Color3B colour;
    };
    for (const Case& c : {Case{"a", LightType::Ambient, {10, 20, 30}}, Case{"d", LightType::Directional, {255, 0, 0}},
                          Case{"p", LightType::Point, {0, 255, 0}}, Case{"s", LightType::Spot, {0, 0, 255}}}) {
        BaseLight* l = light(c.variable);
        ASSERT_NE(l, nullptr) << c.variable;
        EXPECT_EQ(l->getLightType(), c.type) << c.variable;
        EXPECT_EQ(l->getDisplayedColor(), c.colour) << c.variable;
    }
    // kRounded leaves its parenthesis open, and the text appended here supplies the closing one.
    EXPECT_EQ(evalText(kRounded + std::string("d.GetDirection())")), "(1.0, 0.0, 0.0)");
    EXPECT_EQ(evalText("p.GetRange()"), "5.0");
    EXPECT_EQ(evalText("s.GetRange()"), "9.0");
    // The constructor stores 0.5 unchanged, whereas SetInnerAngle and SetOuterAngle take degrees
    // and convert them.
    EXPECT_FLOAT_EQ(light("s")->getInnerAngle(), 0.5f) << "constructor angles are radians";
    EXPECT_FLOAT_EQ(light("s")->getOuterAngle(), 0.75f);
    EXPECT_EQ(light("p")->getPositionInWorld().length(), 0.0f) << "placed at the origin";
    EXPECT_EQ(evalText("p.GetChildrenCount()"), "0") << "the node methods follow";
}

TEST_F(LightBinding, BadArgumentsReportTheTypeAndLeaveADeadWrapper) {
    struct Case {
        const char* script;
        const char* label;
    };
    // The four cases are a colour with two parts, a list in place of a tuple, a direction with two
    // parts, and a spot light without its outer angle and range.
    for (const Case& c : {Case{"bad = CPointLight((1, 2), 3.0)", "CPointLight"},
                          Case{"bad = CAmbientLight([1, 2, 3])", "CAmbientLight"},
                          Case{"bad = CDirectionLight((1.0, 0.0), (1, 2, 3))", "CDirectionLight"},
                          Case{"bad = CSpotLight((0.0, 0.0, -1.0), (1, 2, 3), 0.5)", "CSpotLight"}}) {
        // The log is compared with its earlier count because entries from set-up or former cases
        // may already mention the type.
        const int before = logCount(c.label);
        run(c.script);
        EXPECT_GT(logCount(c.label), before) << c.script;
        EXPECT_EQ(light("bad"), nullptr) << c.script;
        // None marks a wrapper without a light; a live light that is switched off answers 0.
        EXPECT_EQ(evalText("bad.IsEnabled()"), "None") << c.script;
    }
}

TEST_F(LightBinding, TheSharedMethodsDriveTheLight) {
    struct FlagCase {
        int given;
        const char* answered;
        std::uint32_t stored;
    };
    // The flag is given as a bit position and stored as a mask: 3 becomes 1 << 3 = 8. Position 33
    // wraps round at 32 to bit 1, stored as 2. The getter answers a position again, but bit 20
    // comes back as 16, so script and C++ values are checked separately.
    for (const FlagCase& c : {FlagCase{3, "3", 8u}, FlagCase{20, "16", 1u << 20}, FlagCase{33, "1", 2u},
                              FlagCase{0, "0", 1u}}) {
        run("a.SetLightFlag(" + std::to_string(c.given) + ")");
        EXPECT_EQ(evalText("a.GetLightFlag()"), c.answered) << c.given;
        EXPECT_EQ(light("a")->getLightFlag(), c.stored) << c.given;
    }
    run("a.SetIntensity(0.25)\na.SetEnabled(False)");
    EXPECT_EQ(evalText("a.GetIntensity()"), "0.25");
    // Flags answer as bytes.
    EXPECT_EQ(evalText("a.IsEnabled()"), "0");
    EXPECT_FALSE(light("a")->isLightEnabled());
    EXPECT_EQ(evalText("a.IsShadowEnabled()"), "0");
    run("d.EnableShadow(True)");
    EXPECT_EQ(evalText("d.IsShadowEnabled()"), "1");
    run("d.EnableShadow(False)");
    EXPECT_EQ(evalText("d.IsShadowEnabled()"), "0");
}

TEST_F(LightBinding, OwnMethodsOfDirectionalPointAndSpotLights) {
    run("d.SetDirection(0.0, -3.0, 0.0)\n"
        "s.SetInnerAngle(30.0)\ns.SetOuterAngle(60.0)\n"
        "p.SetRange(0.0)\ns.SetRange(2.5)");
    // The vector given has length 3 and is stored with length 1. The world direction below is the
    // same because this light has no parent to turn it.
    EXPECT_EQ(evalText(kRounded + std::string("d.GetDirection())")), "(0.0, -1.0, 0.0)");
    EXPECT_EQ(evalText(kRounded + std::string("d.GetDirectionInWorld())")), "(0.0, -1.0, 0.0)");
    BaseLight* spot = light("s");
    // 30 degrees are 0.5236 radians. The cosines are kept up to date by the setters: 0.8660 for 30
    // degrees and 0.5 for 60.
    EXPECT_NEAR(spot->getInnerAngle(), 0.5236f, 1e-4f) << "degrees become radians";
    EXPECT_NEAR(spot->getInnerCos(), 0.8660f, 1e-4f);
    EXPECT_NEAR(spot->getOuterCos(), 0.5f, 1e-4f);
    EXPECT_EQ(evalText("p.GetRange()"), "0.0") << "no check on the value";
    EXPECT_EQ(evalText("s.GetRange()"), "2.5");
    // Each type offers its own methods only, so scripts can tell the kinds apart with hasattr.
    EXPECT_EQ(evalText("hasattr(p, 'SetDirection'), hasattr(a, 'SetRange'), hasattr(d, 'SetInnerAngle')"),
              "(False, False, False)");
}

}  // namespace
}  // namespace engine::testing
