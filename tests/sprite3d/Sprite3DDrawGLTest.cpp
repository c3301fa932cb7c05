// 3D sprites in frames as a user sees them: textures from materials, skins following their
// pose, culling by box and sphere, and the bounds scripts ask for.
#include "engine/2d/Camera.h"
#include "engine/3d/Bone3D.h"
#include "engine/3d/Light3D.h"
#include "engine/3d/Mesh.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Skeleton3D.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Records the flags its visits get.
class FlagProbe : public Node {
public:
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override {
        // Stored before the base visit and overwritten each time, so after a frame it holds the
        // flags of the latest visit, while visits keeps adding up.
        seenFlags = parentFlags;
        ++visits;
        Node::visit(parentTransform, parentFlags);
    }
    std::uint32_t seenFlags = 0;
    int visits = 0;
};

// Puts a box into a vector, minimum first, so that one EXPECT_EQ compares and prints all six
// numbers. The comparison is exact, which works because the tests use halves and whole numbers
// that floats hold without rounding.
std::vector<float> corners(const AABB& box) {
    return {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
}

class Sprite3DDrawTest : public Sprite3DTest {
protected:
    // The picture and the model share the base name, so each test passes its own to keep its files
    // apart. The nodes must use part "a", the default of ModelText, and material "m", the id that
    // materialJson writes.
    std::string texturedCube(const std::string& name, const std::string& nodes) {
        const std::string png = writeSolidPng(name + ".png", 4, 4, 200, 100, 50);
        return writeModel(name + ".c3t", {nodes, materialJson(textureJson(png, "DIFFUSE"))});
    }
};

TEST_F(Sprite3DDrawTest, ATexturedCubeShowsItsMaterialsTextureAndNothingOnceHidden) {
    Sprite3D* cube = show(load(texturedCube("drawn", nodeJsonList({nodeJson("box", {"a"})}))));
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));
    // The unit cube reaches 0.5 from the centre, so 0.75 lies beyond its corner.
    EXPECT_TRUE(near(frameAt(0.75f, 0.75f), 0, 0, 0)) << "outside the cube";
    cube->reloadWithFile(cube->getModelPath());
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f)) << "reloaded";
    cube->setVisible(false);
    EXPECT_TRUE(near(frameAt(), 0, 0, 0));
}

TEST_F(Sprite3DDrawTest, ASkinnedCubeFollowsItsBone) {
    const std::string png = writeSolidPng("skinned.png", 4, 4, 0, 255, 0);
    // Written by hand because nodeJson makes only parts without bones. The bone's matrix is the
    // identity, and the skinned vertices give their full weight to bone index 0, so the whole cube
    // moves rigidly with "root".
    const std::string part = R"({"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
    const std::string nodes = nodeJsonList(
        {R"({"id": "body", "parts": [)" + part + "]}", R"({"id": "root", "skeleton": true})"});
    Sprite3D* sprite = show(load(writeModel("skinned.c3t", {nodes, materialJson(textureJson(png, "DIFFUSE")), {"a"}, true})));
    ASSERT_NE(sprite, nullptr);
    // Culling by box is off, so a cube moved by its bone alone is drawn without a box test
    // deciding about it.
    sprite->enableCheckAABBVisible(false, false);
    EXPECT_TRUE(near(frameAt(), 0, 1, 0));
    Bone3D* root = sprite->getSkeleton()->getBoneByName("root");
    // The shift of 0.6 is more than the half width of 0.5: the cube then spans 0.1 to 1.1 and
    // uncovers the middle pixel.
    root->setLocalMat(Mat4::translation(0.6f, 0, 0));
    // The bone was written directly, so the sprite is told that its pose has changed before the
    // next frame is drawn.
    sprite->markSkeletonDirty();
    EXPECT_TRUE(near(frameAt(), 0, 0, 0)) << "the cube moved off the centre";
    EXPECT_TRUE(near(frameAt(0.6f, 0), 0, 1, 0));
}

TEST_F(Sprite3DDrawTest, APlayedClipMovesTheSkinnedCubeAndKeepsDoingSoAfterAReload) {
    const std::string png = writeSolidPng("played.png", 4, 4, 0, 255, 0);
    const std::string part = R"({"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
    const std::string nodes = nodeJsonList(
        {R"({"id": "body", "parts": [)" + part + "]}", R"({"id": "root", "skeleton": true})"});
    // Two keys move the bone from 0 to 0.6, enough to clear the middle pixel at the end and not at
    // the start.
    const std::string clip = R"([{"id": "slide", "maxFrame": 30, "bones": [{"boneId": "root", "keyframes": [
        {"keyframe": 0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
        {"keyframe": 30, "translation": [0.6, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}]}]}])";
    const std::string path =
        writeModel("played.c3t", {nodes, materialJson(textureJson(png, "DIFFUSE")), {"a"}, true, clip});
    Sprite3D* sprite = show(load(path));
    ASSERT_NE(sprite, nullptr);
    sprite->enableCheckAABBVisible(false, false);
    Animation3D* slide = Animation3D::create(path, "");
    ASSERT_NE(slide, nullptr);
    Sprite3DClipState& clips = sprite->ensureClipState();
    ASSERT_TRUE(clips.playAnim(slide, true, 0));
    // Speed 0 holds the clip at its first key, so the pixel does not depend on how long the frame
    // took.
    clips.setAnimSpeed(0);
    EXPECT_TRUE(near(frameAt(), 0, 1, 0)) << "the first key";
    clips.setAnimSpeed(1);
    // The speed is 1 only for the jump and 0 again before the frame, which holds the pose. At 0.99
    // the cube is just short of its last key, close enough for the pixel at 0.6 to lie inside it
    // and the middle one outside.
    clips.goToAnimTime(0.99f);
    clips.setAnimSpeed(0);
    EXPECT_TRUE(near(frameAt(0.6f, 0), 0, 1, 0)) << "the last key";
    EXPECT_TRUE(near(frameAt(), 0, 0, 0));

    // clips was taken before the reload and is used after it, so the clip state must survive
    // reloadWithFile. playAnim is not called again: the clip already playing has to find the bone
    // of the new skeleton by itself.
    ASSERT_TRUE(sprite->reloadWithFile(path));
    clips.setAnimSpeed(1);
    clips.goToAnimTime(0.99f);
    clips.setAnimSpeed(0);
    EXPECT_TRUE(near(frameAt(0.6f, 0), 0, 1, 0)) << "the clip drives the new skeleton's bone";
    EXPECT_TRUE(near(frameAt(), 0, 0, 0));
}

TEST_F(Sprite3DDrawTest, ACulledSpriteDrawsNothingWhileItsChildrenAreVisited) {
    Sprite3D* cube = show(load(texturedCube("culled", nodeJsonList({nodeJson("box", {"a"})}))));
    ASSERT_NE(cube, nullptr);
    FlagProbe* probe = createNode<FlagProbe>();
    cube->addChild(probe);
    cube->enableCheckAABBVisible(true, true);
    cube->setPosition3D({0, 0, 5000});
    // The frame comes before isInFrustum and the probe are read, because both get their values
    // while the scene is visited.
    const Pixel culled = frameAt();
    EXPECT_FALSE(cube->isInFrustum());
    EXPECT_TRUE(near(culled, 0, 0, 0));
    EXPECT_GT(probe->visits, 0);
    // Two bits carry the parent's result: 0x80 when it was culled and 0x40 when it was not. The
    // mask drops the other flags, and comparing the whole masked value also shows that the other
    // bit is clear.
    EXPECT_EQ(probe->seenFlags & 0xC0u, 0x80u) << "the effect child hears it was culled";
    cube->setPosition3D({0, 0, 0});
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));
    EXPECT_EQ(probe->seenFlags & 0xC0u, 0x40u);
}

TEST_F(Sprite3DDrawTest, AnEmptySpriteDrawsNothingButItsChildrenDraw) {
    Sprite3D* empty = show(keep(Sprite3D::create()));
    Sprite3D* cube = load(texturedCube("child", nodeJsonList({nodeJson("box", {"a"})})));
    // The cube is not passed to show(): it reaches the scene only through the sprite without a
    // model, so its pixels prove that the empty parent still visits its children.
    empty->addChild(cube);
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));
}

TEST_F(Sprite3DDrawTest, SphereCullingTakesHalfTheDiagonalAndBoxCullingSwitchesItOff) {
    Sprite3D* cube = load(texturedCube("sphere", nodeJsonList({nodeJson("box", {"a"})})));
    ASSERT_NE(cube, nullptr);
    // A radius of -1 asks for one worked out from the box: the unit cube's diagonal is the root of
    // 3, about 1.73, and half of it about 0.87. A positive radius, as in the last call, is taken
    // as it is.
    cube->enableCheckBoundingSphereVisible(true, -1, false);
    EXPECT_TRUE(cube->isSphereCulling());
    EXPECT_FALSE(cube->isAABBCulling());
    EXPECT_FLOAT_EQ(cube->getSphereRadius(), std::sqrt(3.0f) / 2);
    EXPECT_EQ(cube->getSphereCenter(), Vec3());
    cube->enableCheckAABBVisible(true, false);
    EXPECT_FALSE(cube->isSphereCulling());
    // Turning box culling on also clears the radius, so the old sphere cannot be brought back
    // without giving or working out a radius again.
    EXPECT_EQ(cube->getSphereRadius(), 0);
    cube->enableCheckBoundingSphereVisible(true, 0.25f, false);
    EXPECT_EQ(cube->getSphereRadius(), 0.25f);
}

TEST_F(Sprite3DDrawTest, RaysHitTheNearestBoxOfTheTreeUnlessTheFirstHitIsEnough) {
    Sprite3D* body = load(texturedCube("ray-body", nodeJsonList({nodeJson("body", {"a"})})));
    Sprite3D* arm = load(texturedCube("ray-arm", nodeJsonList({nodeJson("arm", {"a"})})));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(arm, nullptr);
    body->addChild(arm);
    // The arm's box now spans x from 2.5 to 3.5 and the body's from -0.5 to 0.5, so a ray coming
    // from x = 10 enters the arm at 3.5 and the body at 0.5.
    arm->setPosition3D({3, 0, 0});
    struct Case {
        const char* what;
        Vec3 start, end;
        bool stopAtFirst;
        bool hit;
        Vec3 point;
    };
    // With stopAtFirst the sprite's own box is tested before its children, so the farther point
    // 0.5 is the answer although 3.5 is nearer. The last case shows that the ray ends at its end
    // point: it stops at z = 5, before the face at 0.5.
    const Case cases[] = {
        {"the body's own box", {0, 0, 10}, {0, 0, -10}, false, true, {0, 0, 0.5f}},
        {"the child's box", {3, 0, 10}, {3, 0, -10}, false, true, {3, 0, 0.5f}},
        {"through both: the nearer child", {10, 0, 0}, {-10, 0, 0}, false, true, {3.5f, 0, 0}},
        {"through both, the first hit: the body's own", {10, 0, 0}, {-10, 0, 0}, true, true, {0.5f, 0, 0}},
        {"past both", {0, 5, 10}, {0, 5, -10}, false, false, {}},
        {"short of the body", {0, 0, 10}, {0, 0, 5}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with a point that no case expects, so a hit that leaves it unwritten fails. After
        // a miss the point is not checked.
        Vec3 point{9, 9, 9};
        EXPECT_EQ(body->checkIntersectWithRay(c.start, c.end, &point, true, c.stopAtFirst, 2, Rect()), c.hit);
        if (c.hit) {
            EXPECT_EQ((std::vector<float>{point.x, point.y, point.z}), (std::vector<float>{c.point.x, c.point.y, c.point.z}));
        }
    }
}

TEST_F(Sprite3DDrawTest, BoxesOfTheTreeByMeshNameAndTheCustomLocalBox) {
    const std::string path = writeModel(
        "bounds.c3t", {nodeJsonList({nodeJson("near", {"a"}), nodeJson("far", {"b"}, R"(, "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1])")}),
                       materialJson(""), {"a", "b"}});
    Sprite3D* sprite = load(path);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition3D({1, 0, 0});
    // The sprite's shift of 1 adds to the node's 10: the near cube spans 0.5 to 1.5, the far one
    // 10.5 to 11.5, and the result encloses both.
    EXPECT_EQ(corners(sprite->getAABB()), (std::vector<float>{0.5f, -0.5f, -0.5f, 11.5f, 0.5f, 0.5f}));
    EXPECT_EQ(corners(sprite->getAABB({"far"}, {"far"})), (std::vector<float>{10.5f, -0.5f, -0.5f, 11.5f, 0.5f, 0.5f}))
        << "an include list ignores the exclude list";
    EXPECT_EQ(corners(sprite->getAABB({}, {"far"})), (std::vector<float>{0.5f, -0.5f, -0.5f, 1.5f, 0.5f, 0.5f}));

    Sprite3D* first = nullptr;
    std::vector<Sprite3D*> children;
    Sprite3D::collectChildSprite3Ds(sprite, children, false);
    // The children come in the order of the nodes, so the first is "near"; at() throws if there
    // are none.
    first = children.at(0);
    first->setCustomLocalAABB(AABB({0, 0, 0}, {2, 2, 2}));
    // The custom box moves with the sprite to x from 1 to 3 and replaces the near cube's own. The
    // far cube still gives the lowest y and z, -0.5, and the highest x, 11.5, while the custom box
    // gives the 2s.
    EXPECT_EQ(corners(sprite->getAABB()), (std::vector<float>{1, -0.5f, -0.5f, 11.5f, 2, 2}));
    EXPECT_EQ(corners(sprite->getAABB({"near"}, {})), (std::vector<float>{0.5f, -0.5f, -0.5f, 1.5f, 0.5f, 0.5f}))
        << "lists still measure the meshes";
    const Rect bounds = sprite->getBoundingBox();
    // The rectangle is the box without its depth: the width is 11.5 - 1 = 10.5 and the height 2 +
    // 0.5 = 2.5.
    EXPECT_EQ((std::vector<float>{bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height}),
              (std::vector<float>{1, -0.5f, 10.5f, 2.5f}));
}

// A dim ambient light and a half-bright light into the screen, both of flag 1: the red cube shows
// 0.2 + 0.5 of its red while its mask reaches them, and exactly the never-lit cube beside it
// once its mask reaches no light, however often it goes back and forth.
TEST_F(Sprite3DDrawTest, ASpriteWhoseMaskStopsReachingTheLightsDrawsUnlitAndLitAgainAfterwards) {
    // The casts give both lights one pointer type, which the braced list needs.
    for (BaseLight* light : {static_cast<BaseLight*>(AmbientLight::create(Color3B(51, 51, 51))),
                             static_cast<BaseLight*>(DirectionLight::create({0, 0, -1}, Color3B(128, 128, 128)))}) {
        keep(light)->setLightFlag(1);
        scene_->addChild(light);
    }
    const std::string png = writeSolidPng("lit_red.png", 4, 4, 255, 0, 0);
    const std::string path = writeModel("lit_red.c3t", {nodeJsonList({nodeJson("box", {"a"})}),
                                                        materialJson(textureJson(png, "DIFFUSE"))});
    Sprite3D* switched = show(load(path));
    Sprite3D* neverLit = show(load(path));
    for (auto [sprite, x] : {std::pair{switched, -0.5f}, std::pair{neverLit, 0.5f}}) {
        sprite->setPosition3D({x, 0, 0});
        // At 0.4 the cubes span 0.2 to either side of -0.5 and 0.5, so neither covers the other's
        // pixel.
        sprite->setScale(0.4f);
        sprite->enableCheckAABBVisible(false, false);
    }
    // A light reaches a sprite when its flag and the sprite's mask share a bit: 2 & 1 is 0, and so
    // is 4 & 1 in the last case, while 1 & 1 lights the cube.
    neverLit->setLightMask(2);
    struct Case {
        const char* what;
        std::uint32_t mask;
        bool lit;
    };
    const Case cases[] = {{"lit", 1, true}, {"no light reaches it", 2, false}, {"lit again", 1, true},
                          {"another mask no light has", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switched->setLightMask(c.mask);
        const auto shows = [&] {
            // Both pixels come from the same frame. Green and blue must be 0 on a red cube, and
            // the plain cube must be nearly full red, so two black pixels cannot pass as equal.
            const Pixel seen = pixelAt(-0.5f, 0), plain = pixelAt(0.5f, 0);
            if (seen.g != 0 || seen.b != 0 || plain.r < 250) return false;
            // Lit red is 51 + 128 = 179, and the range leaves about 15 either way. The unlit case
            // allows no tolerance: the pixel must equal the never-lit cube's.
            return c.lit ? seen.r >= 165 && seen.r <= 195 : seen == plain;
        };
        // Draws frames until the picture fits or ten seconds pass, so a change of mask may take
        // more than one frame to show. The pixels in the message are read only on failure, from
        // the last frame drawn.
        EXPECT_TRUE(stepUntil([this] { runFrameAndWait(); }, shows, std::chrono::seconds(10)))
            << "switched red " << int(pixelAt(-0.5f, 0).r) << ", never-lit red " << int(pixelAt(0.5f, 0).r);
    }
}

}  // namespace
}  // namespace engine::testing
