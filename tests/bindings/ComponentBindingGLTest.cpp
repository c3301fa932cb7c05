// The component script types as a game uses them: per-update callbacks held weakly, profile
// times, replaced profile components, owners, the wrapper types handed out, and the IK
// component moving between sprites and following a target in a running scene.
#include "Sprite3DBindingSupport.h"
#include "engine/2d/Node.h"
#include "engine/2d/ProfileComponent.h"
#include "engine/2d/ProfileScope.h"
#include "engine/3d/Bone3D.h"
#include "script/ScriptComponentHost.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/SkeletonIKComponent.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

using Godot::SkeletonIKComponent;

// Attaches components to nodes and sprites from Python, then drives updates, profile frames and
// scene frames from C++ and compares what scripts see with the native objects. Handlers append to
// the script list calls, which the tests read back and clear between steps. Much depends on who
// holds what: tests delete script names, collect garbage and run a frame to let go of objects, and
// the order of those steps matters. The IK tests add an arm model of three bones to the running
// scene and read the tip's world position.
std::uint32_t g_clock = 0;
// setClock is given a plain function, which can't capture anything, so the time sits in a
// namespace variable. It is not reset between tests; whoever installs this clock sets the time
// first.
std::uint32_t fakeClock() { return g_clock; }

class ComponentBinding : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        Python::installComponentScriptHost();  // as start-up installs it with the input types
        // Tick stores the type's name instead of the component, so calls never keeps a wrapper
        // alive in tests that depend on wrappers going away.
        run("import gc\n"
            "from C_object import CNode, CScene, CDisplayLinkDirector, CComponent, CProfileComponent\n"
            "from C_object import CEffect3DProfileComponent, CSkeletonIKComponent\n"
            "calls = []\n"
            "class Owner(object):\n"
            "    def Tick(self, component, argument):\n"
            "        calls.append((type(component).__name__, argument))\n"
            "scene = CScene(); CDisplayLinkDirector.GetInstance().RunWithScene(scene)\n"
            "n = CNode()\n");
    }
    // The clock is shared by all profile components, so the fake one is taken out before another
    // test can measure with it.
    void TearDown() override {
        ProfileComponent::setClock(nullptr);
        Sprite3DBinding::TearDown();
    }
    Node* node(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<Node*>(Python::liveRef(wrapper.get()));
    }
    // Null if the object behind the wrapper is not a T. The pointer is borrowed: something else,
    // such as the script variable or an owner, has to keep the object alive.
    template <class T>
    T* object(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<T*>(Python::liveRef(wrapper.get()));
    }
};

TEST_F(ComponentBinding, ACallbackRunsAtEachOwnerUpdateUntilItsObjectIsCollected) {
    // The bound method o.Tick is a temporary that dies when the call returns. The handler still
    // runs at later updates, so the weak hold is on o and not on that temporary.
    run("c = CComponent()\nc.SetName('tick')\nn.AddComponent(c)\no = Owner()\nc.SetCallback(o.Tick, 5)");
    node("n")->update(0);
    node("n")->update(0);
    EXPECT_EQ(evalText("calls"), "[('CComponent', 5), ('CComponent', 5)]");
    // Neither call replaces anything: the next update still reaches Tick with 5, not 'no'.
    EXPECT_EQ(evalText("(c.SetCallback(7, 'no'), c.SetCallback(None, 'no'))"), "(None, None)");
    node("n")->update(0);
    EXPECT_EQ(evalText("calls[-1]"), "('CComponent', 5)") << "an integer keeps the handler";
    run("del o\ngc.collect()\ncalls.clear()");
    node("n")->update(0);
    EXPECT_EQ(evalText("calls"), "[]");
    EXPECT_EQ(takeError(), "");
    // No script name refers to the lambda, yet the next update calls it, so a plain callable is
    // kept alive by the component, unlike the owner of a bound method.
    run("c.SetCallback(lambda comp, arg: calls.append(('plain', arg)), [1])");
    node("n")->update(0);
    EXPECT_EQ(evalText("calls"), "[('plain', [1])]") << "any other callable is called itself";
}

TEST_F(ComponentBinding, HandlersAndGetComponentHandOutTheTypeOfTheComponentsClass) {
    run("p = CEffect3DProfileComponent()\nn.AddComponent(p)\no = Owner()\np.SetCallback(o.Tick, 'frame')\n"
        "del p\ngc.collect()");
    // Both profile types are registered under the name "profile", which is what makes the static
    // cast valid.
    auto* profile = static_cast<ProfileComponent*>(node("n")->getComponent("profile"));
    ASSERT_NE(profile, nullptr) << "the node holds it after its wrapper went";
    // A profile component calls its handler when a frame is published; no node update is needed.
    // The first wrapper is gone, so the handler gets a new one, typed after the component's class.
    profile->publishFrame();
    EXPECT_EQ(evalText("calls"), "[('CEffect3DProfileComponent', 'frame')]");
    // The wrappers are deleted so that GetComponent has to choose a type afresh. The second
    // profile component needs its own node, because a node keeps one component of that kind.
    run("c = CComponent()\nc.SetName('plain')\nik = CSkeletonIKComponent()\nik.SetName('ik')\n"
        "n.AddComponent(c)\nn.AddComponent(ik)\nq = CProfileComponent()\nm = CNode()\nm.AddComponent(q)\n"
        "del c, ik, q\ngc.collect()");
    EXPECT_EQ(evalText("[type(x.GetComponent(k)).__name__ for x, k in "
                       "((n, 'plain'), (n, 'ik'), (n, 'profile'), (m, 'profile'), (n, 'none'))]"),
              "['CComponent', 'CSkeletonIKComponent', 'CEffect3DProfileComponent', 'CProfileComponent', "
              "'NoneType']");
    // The first result is still alive while the second is fetched, so both must be the same
    // wrapper.
    EXPECT_EQ(evalText("n.GetComponent('plain') is n.GetComponent('plain')"), "True");
    EXPECT_EQ(evalText("n.GetComponent('profile').GetEmitterInfo()"), "[]") << "nothing profiles emitters yet";
}

TEST_F(ComponentBinding, ProfileTimesAreTheOwnersMicrosecondsAndASecondProfileReplacesTheFirst) {
    ProfileComponent::setClock(fakeClock);
    run("a = CProfileComponent()\nidle = CProfileComponent()\nn.AddComponent(a)");
    {
        // The section reads the clock when it opens and again at the closing brace, so the time
        // has to be moved on inside the block: 1250 - 1000 = 250. publishFrame then makes the sum
        // visible to the getters. The idle component has no owner and stays at 0.
        g_clock = 1000;
        ProfileScope section(*node("n"));
        g_clock = 1250;
    }
    object<ProfileComponent>("a")->publishFrame();
    EXPECT_EQ(evalText("(a.GetProfileTime(), a.GetProfileTime(1, 2), idle.GetProfileTime(), idle.GetProfileTimeInRT())"),
              "(250, 250, 0, 0)");
    CapturedErrors errors;
    // The clash is logged as an error, but the newcomer still wins: b is attached and a is left
    // without an owner.
    run("b = CProfileComponent()\nn.AddComponent(b)");
    EXPECT_EQ(errors.count("ERROR:ComponentContainer already have this kind of component: profile"), 1)
        << errors.joined();
    EXPECT_EQ(evalText("(n.GetComponent('profile') is b, a.GetOwner(), b.GetOwner() is n)"), "(True, None, True)");
}

TEST_F(ComponentBinding, AnOwnerQueuedForDeletionGivesTheComponentUp) {
    run("c = CComponent()\nn.AddComponent(c)");
    EXPECT_EQ(evalText("(c.GetOwner() is n, CComponent().GetOwner())"), "(True, None)");
    frames(1);  // the node leaves the autorelease pool
    run("del n\ngc.collect()");
    // The native owner is read before the script asks, because the script's GetOwner has a side
    // effect: on finding an owner queued for deletion it answers None and detaches the component.
    // At this point the node is queued but not yet destroyed, so it can still be examined.
    auto* component = object<Component>("c");
    ASSERT_NE(component->getOwner(), nullptr);
    ASSERT_TRUE(component->getOwner()->isPendingDelete()) << "its last reference went with the wrapper";
    EXPECT_EQ(evalText("c.GetOwner()"), "None");
    EXPECT_EQ(component->getOwner(), nullptr) << "removed from the queued owner";
}

// root at the origin -> mid one unit along x -> tip one more.
constexpr const char* kArmModel =
    "bone = lambda name, x, children=(): {'id': name, 'transform': [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1],"
    " 'children': list(children)}\n"
    "arm = dict(bone('root', 0, [bone('mid', 1, [bone('tip', 1)])]), skeleton=True)\n"
    "path = quad_model(os.path.join(folder, 'arm.c3t'), [node('body', ['a'], ['root']), arm], skinned=True)\n"
    "s = CSprite3D(path)\nscene.AddChild(s)\nt = CNode()\nscene.AddChild(t)\n";

TEST_F(ComponentBinding, TheIKComponentMovesBetweenSpritesAndFollowsAMovingTarget) {
    run(kArmModel);
    // SetTarget(None) comes last and is ignored like the calls with None and 5 before it; the tip
    // could not follow t below otherwise.
    run("s2 = CSprite3D(path)\nscene.AddChild(s2)\n"
        "ik = CSkeletonIKComponent()\nik.SetRootBoneName('root')\nik.SetTipBoneName('tip')\n"
        "t.SetPos(0, 5, 0)\nik.SetTarget(t)\nik.SetSprite3D(s)\nik.SetSprite3D(None)\nik.SetSprite3D(5)\n"
        "ik.SetTarget(None)");
    Sprite3D* first = sprite("s");
    auto* ik = object<SkeletonIKComponent>("ik");
    ASSERT_NE(ik, nullptr);
    EXPECT_EQ(first->getComponentByKind(Component::kInverseKinematics), ik) << "None and a number change nothing";
    EXPECT_NE(first->findAttachNode("tip"), nullptr);
    // Moving takes the component and the tip's attach node off the first sprite before they show
    // up on the second.
    run("ik.SetSprite3D(s2)");
    Sprite3D* second = sprite("s2");
    EXPECT_EQ(first->findAttachNode("tip"), nullptr);
    EXPECT_EQ(first->getComponentByKind(Component::kInverseKinematics), nullptr);
    EXPECT_NE(second->findAttachNode("tip"), nullptr);
    EXPECT_EQ(evalText("ik.GetOwner() is s2"), "True");
    // Elements 12 to 14 of the world matrix hold the translation, that is, the tip's position.
    auto tip = [&](Sprite3D* sprite) {
        const Mat4& m = sprite->getSkeleton()->getBoneByName("tip")->getWorldMat();
        return Vec3{m.m[12], m.m[13], m.m[14]};
    };
    // The arm is 1 + 1 = 2 units long and the target is 5 away, so it can't be reached: the tip
    // stops at (0, 2, 0), fully stretched. With the target at (0, 0, -5) it stops at z = -2.
    frames(1);
    const Vec3 up = tip(second);
    EXPECT_NEAR(up.x, 0, 1e-4f);
    EXPECT_NEAR(up.y, 2, 1e-4f) << "stretched towards the target";
    run("t.SetPos(0, 0, -5)\nik.Stop()");
    // Moving the target changes another node, so the skeleton is marked here for the next frame to
    // work out its pose again.
    second->markSkeletonDirty();
    frames(1);
    const Vec3 back = tip(second);
    EXPECT_NEAR(back.y, 0, 1e-4f);
    EXPECT_NEAR(back.z, -2, 1e-4f) << "follows the moved target; Stop changes nothing";
    EXPECT_NEAR(tip(first).x, 2, 1e-4f) << "the sprite left behind keeps its pose";
}

TEST_F(ComponentBinding, StartBuildsTheChainOnlyOnALiveSpriteAndMinDistanceWaitsForARebuild) {
    run(kArmModel);
    // SetMinDistance follows Start on purpose. The task has been built by then and keeps 0.01,
    // while the up vector, set earlier, is in it.
    run("ik = CSkeletonIKComponent()\nik.SetRootBoneName('root')\nik.SetTipBoneName('tip')\n"
        "t.SetPos(1, 1, 0)\nik.SetTarget(t)\nik.SetMaxIterations(10)\nik.SetWorldUpVector(0, 0, 1)\n"
        "ik.SetSprite3D(s)\nik.Start()\nik.SetMinDistance(10000.0)");
    auto* ik = object<SkeletonIKComponent>("ik");
    ASSERT_NE(ik->getTask(), nullptr);
    EXPECT_NEAR(ik->getTask()->taskMinDistance, 0.01f, 1e-6f);
    EXPECT_EQ(ik->getTask()->taskWorldUp, (Vec3{0, 0, 1}));
    // Naming the tip again, even with the same name, and starting once more gives a task that
    // carries the 10000 set before.
    run("ik.SetTipBoneName('tip')\nik.Start(1)");
    EXPECT_EQ(ik->getTask()->taskMinDistance, 10000.0f);

    // The sprite never enters the scene, so after del and one frame nothing holds it. The
    // component does not keep its sprite alive: Start then finds none and builds no task.
    run("loose = CSkeletonIKComponent()\nloose.SetRootBoneName('root')\nloose.SetTipBoneName('tip')\n"
        "gone = CSprite3D(path)\nloose.SetSprite3D(gone)\ndel gone\ngc.collect()");
    frames(1);
    run("loose.Start()");
    auto* loose = object<SkeletonIKComponent>("loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getSprite(), nullptr);
    EXPECT_EQ(loose->getTask(), nullptr);
}

}  // namespace
}  // namespace engine::testing
