// CSprite3DBatchNode through scripts: every method reaching the node or its twin, refused
// sprite arguments, clips that do not load, and the cast-shadow switch keeping its height.
#include "Sprite3DBindingSupport.h"
#include "engine/base/ThreadTaskManager.h"
#include "sprite3d/Sprite3DBatchNode.h"
#include "sprite3d/Sprite3DBatchNodeProxy.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// still has no skeleton and gets its specular values patched into the written file, for the
// material defaults checked below. moving is skinned to the bone root and carries the slide clip.
constexpr const char* kBatchModels = R"(
from C_object import CSprite3DBatchNode
import os
still = quad_model(os.path.join(folder, 'batch_still.c3t'), [node('q', ['a'])])
moving = quad_model(os.path.join(folder, 'batch_moving.c3t'),
                    [node('body', ['a'], bones=['root']), {'id': 'root', 'skeleton': True}],
                    skinned=True, animations=slide_clip())
with open(still) as f:
    m = json.load(f)
m['materials'][0].update(specularFactor=0.5, shininess=7)
with open(still, 'w') as f:
    json.dump(m, f)
)";

class Sprite3DBatchNodeBinding : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        run(kBatchModels);
    }
    // Gives null both for a wrapper without a live node and for one of another class.
    Sprite3DBatchNode* batch(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<Sprite3DBatchNode*>(Python::liveRef(wrapper.get()));
    }
    // The twin's settings once the posted tasks ran.
    Sprite3DBatchNodeProxy::Settings twinSettings(Sprite3DBatchNode* node) {
        // The frame lets the posted setters run first. The settings are then copied in a render
        // task, so the test compares a snapshot and does not read the twin while the render thread
        // may be changing it.
        frames(1);
        Sprite3DBatchNodeProxy::Settings settings;
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        manager->postRenderFlushTask([&] { settings = node->getProxy()->settings(); });
        manager->flushRenderThread();
        return settings;
    }
};

TEST_F(Sprite3DBatchNodeBinding, EveryMethodReachesTheNodeAndItsTwin) {
    run("b = CSprite3DBatchNode()");
    Sprite3DBatchNode* node = batch("b");
    ASSERT_NE(node, nullptr);
    // The failed load answers 0 and does not spoil the node: the second load on the same node
    // succeeds.
    EXPECT_EQ(evalText("(b.InitWithFile('no_such_model.c3t'), b.InitWithFile(still))"), "(0, 1)");
    EXPECT_EQ(evalText("(b.AddBatchChild(CSprite3D()), b.SetLightMask(3), b.EnableAlphaTest(True), "
                       "b.EnableFog(True), b.EnableSpecular(True))"),
              "(None, None, None, None, None)");
    EXPECT_EQ(node->getInstances().size(), 1u);
    // One snapshot is enough, since the four setters were all called before it.
    const Sprite3DBatchNodeProxy::Settings settings = twinSettings(node);
    EXPECT_EQ(settings.lightMask, 3u);
    EXPECT_TRUE(settings.alphaTest);
    EXPECT_TRUE(settings.fog);
    EXPECT_TRUE(settings.specular);
    // EnableSpecular got only the switch, so the values come from the patched material:
    // specularFactor 0.5 shows up as intensity 1.5 and shininess 7 as power 7.
    EXPECT_FLOAT_EQ(settings.specularIntensity, 1.5f) << "the material's when none is given";
    EXPECT_FLOAT_EQ(settings.specularPower, 7.0f);

    // The second call finds the shadow already on, so its height of 10 is ignored and 5 stays, on
    // the node and on the twin.
    run("b.SetCastShadow(True, 5.0)\nb.SetCastShadow(True, groundHeight=10.0, offsetX=2)");
    EXPECT_FLOAT_EQ(node->getGroundHeight(), 5.0f) << "the switch did not change";
    EXPECT_FLOAT_EQ(twinSettings(node).groundHeight, 5.0f);
    // Turning the shadow off first makes the next call a real change, so its height of 9 is taken.
    run("b.SetCastShadow(False)\nb.SetCastShadow(True, 9.0)");
    EXPECT_FLOAT_EQ(twinSettings(node).groundHeight, 9.0f);

    // Start and end are both frame 30, a range without length. With loop set, the instance still
    // has to count as playing.
    run("a = CSprite3DBatchNode()\na.InitWithFile(moving)\ns = CSprite3D()\n"
        "a.AddChildAndAnimation(s, moving, startFrame=30, endFrame=30, loop=True)");
    Sprite3DBatchNode* animated = batch("a");
    ASSERT_NE(animated, nullptr);
    ASSERT_EQ(animated->getInstances().size(), 1u);
    EXPECT_EQ(animated->getInstanceClipState(0), 1) << "playing";
}

TEST_F(Sprite3DBatchNodeBinding, SpriteArgumentsMustBeLiveSprites3DAndClipsMustLoad) {
    // __new__ without __init__ gives a wrapper that has the right type but no sprite behind it.
    run("a = CSprite3DBatchNode()\na.InitWithFile(moving)\ndead = CSprite3D.__new__(CSprite3D)");
    // The type is checked as well as the life of the sprite: a batch node is a live node and is
    // still refused, because it is no CSprite3D.
    for (const char* call : {"a.AddBatchChild(None)", "a.AddBatchChild(3)", "a.AddBatchChild(dead)",
                             "a.AddBatchChild(CSprite3DBatchNode())", "a.AddChildAndAnimation(None, moving)",
                             "a.AddChildAndAnimation(dead, moving)", "a.AddChildAndAnimation(a, moving)"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(raised(call), "TypeError");
    }
    CapturedErrors errors;
    // The sprites are valid here and only the clips fail, so the calls answer None instead of
    // raising, and neither sprite may stay behind as an instance.
    EXPECT_EQ(evalText("(a.AddChildAndAnimation(CSprite3D(), 'no_clip.c3t'), "
                       "a.AddChildAndAnimation(CSprite3D(), moving, frameRate=0.0))"),
              "(None, None)");
    EXPECT_EQ(batch("a")->getInstances().size(), 0u) << errors.joined();
    EXPECT_TRUE(errors.contains("frame rate")) << errors.joined();

    // A wrapper without its node answers None and reaches nothing.
    run("gone = CSprite3DBatchNode.__new__(CSprite3DBatchNode)");
    EXPECT_EQ(evalText("(gone.InitWithFile(moving), gone.EnableFog(True), gone.AddBatchChild(CSprite3D()))"),
              "(None, None, None)");
}

}  // namespace
}  // namespace engine::testing
