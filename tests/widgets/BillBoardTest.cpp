// Billboards: the orientation of every mode, the kept orientation without intensive updates,
// the bounding-sphere test and what it hands to the children, the ray test through the
// billboard transform, and the empty billboard that only carries its children.
#include <cmath>

#include "engine/2d/Camera.h"
#include "engine/base/CommandBuffer.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/support/CapturedErrors.h"
#include "widgets/BillBoard.h"

namespace engine::testing {
namespace {

// Remembers the flags its parent hands it and the transform it was visited with.
class Probe : public Node {
public:
    static Probe* create() { return createNode<Probe>(); }
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override {
        flags = parentFlags;
        parent = parentTransform;
        ++visits;
    }
    std::uint32_t flags = 0;
    Mat4 parent;
    int visits = 0;
};

Vec3 column(const Mat4& m, int i) { return {m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]}; }
Vec3 translationOf(const Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }
void expectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

class BillBoardTest : public RenderGroupPixels {
protected:
    void TearDown() override {
        Camera::setVisitingCamera(nullptr);
        for (Ref* r : kept_) r->release();
        RenderGroupPixels::TearDown();
    }
    template <class T>
    T* keep(T* object) {
        if (object) object->retain(), kept_.push_back(object);
        return object;
    }
    Camera* camera(Vec3 at, Vec3 target, Vec3 up = {0, 1, 0}) {
        Camera* c = keep(Camera::createPerspective(60, 4.0f / 3, 1, 1000));
        c->setPosition3D(at);
        c->lookAt(target, up);
        Camera::setVisitingCamera(c);
        return c;
    }
    Texture2D* texture(int width, int height) {
        Image* image = new Image();
        const std::vector<std::uint8_t> white(std::size_t(width) * height * 4, 255);
        EXPECT_TRUE(image->initWithRawData(white.data(), white.size(), width, height, 8, false));
        Texture2D* t = TextureCache::getInstance()->addImageFromImage(
            image, "white" + std::to_string(width) + "x" + std::to_string(height));
        image->release();
        return t;
    }
    BillBoard* billboard(int mode, Vec3 at, int size = 0) {
        BillBoard* b = keep(size ? BillBoard::createWithTexture(texture(size, size), mode) : BillBoard::create(mode));
        b->setPosition3D(at);
        return b;
    }
    std::uint32_t written(const std::function<void()>& visit) {
        ZQCommandBuffer* buffer = director()->getCommandBuffer();
        const std::uint32_t at = buffer->getUsedSize();
        visit();
        return buffer->getUsedSize() - at;
    }

    std::vector<Ref*> kept_;
};

TEST_F(BillBoardTest, EachModeTurnsAsItSays) {
    // The billboard stands at the origin; the camera looks at the target.
    struct Case {
        const char* name;
        int mode;
        Vec3 axis, cameraAt, target;
        Vec3 x, y, z;  // the billboard transform's columns
    } cases[] = {
        {"facing the camera", 0, {0, 1, 0}, {0, 0, 10}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"facing the camera off-axis", 0, {0, 1, 0}, {10, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"along the view", 1, {0, 1, 0}, {3, 0, 10}, {3, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"facing off the view", 0, {0, 1, 0}, {3, 0, 10}, {3, 0, 0}, {0.95782629f, 0, -0.28734789f}, {0, 1, 0},
         {0.28734789f, 0, 0.95782629f}},
        {"about the world y axis", 2, {0, 1, 0}, {6, 8, 6}, {0, 0, 0},
         {0.70710677f, 0, -0.70710677f}, {0, 1, 0}, {0.70710677f, 0, 0.70710677f}},
        {"about the world x axis", 2, {1, 0, 0}, {0, 6, 6}, {0, 0, 0},
         {1, 0, 0}, {0, 0.70710677f, -0.70710677f}, {0, 0.70710677f, 0.70710677f}},
    };
    for (const Case& c : cases) {
        camera(c.cameraAt, c.target);
        BillBoard* b = billboard(c.mode, {0, 0, 0});
        b->setFixAxis(c.axis);
        b->visit(Mat4(), visit_flag::kTransformDirty);
        const Mat4& m = b->getBillboardTransform();
        expectNear(column(m, 0), c.x, std::string(c.name) + " x");
        expectNear(column(m, 1), c.y, std::string(c.name) + " y");
        expectNear(column(m, 2), c.z, std::string(c.name) + " z");
        expectNear(translationOf(m), {0, 0, 0}, std::string(c.name) + " place");
    }
}

TEST_F(BillBoardTest, AxisInOwnSpaceScaleAndTheCameraAtTheAnchor) {
    // Mode 3 takes the axis through the node's own rotation: y turned 90 degrees about z.
    camera({0, 0, 10}, {0, 0, 0});
    BillBoard* own = billboard(3, {0, 0, 0});
    own->setRotation3D({0, 0, 90});
    own->setScale(2);
    own->visit(Mat4(), visit_flag::kTransformDirty);
    const Mat4& m = own->getBillboardTransform();
    // The turned axis, scaled once by the node's scale.
    expectNear(column(m, 1), {-2, 0, 0}, "own y axis");
    EXPECT_NEAR(column(m, 0).length(), 2, 1e-4f);
    EXPECT_NEAR(column(m, 2).length(), 2, 1e-4f);

    // A camera exactly at the anchor falls back to its z axis.
    camera({0, 0, 0}, {0, 0, -5});
    BillBoard* at = billboard(0, {0, 0, 0});
    at->visit(Mat4(), visit_flag::kTransformDirty);
    expectNear(column(at->getBillboardTransform(), 2), {0, 0, -1}, "fallback");

    // The fix axis is stored normalised.
    own->setFixAxis({0, 0, 2});
    EXPECT_EQ(own->getFixAxis(), (Vec3{0, 0, 1}));
}

TEST_F(BillBoardTest, ModesOutsideTheFourAreRefused) {
    CapturedErrors errors;
    BillBoard* b = billboard(2, {0, 0, 0});
    b->setMode(7);
    b->setMode(-1);
    EXPECT_EQ(b->getMode(), 2);
    EXPECT_EQ(errors.count("BillBoard::setMode"), 2);
    EXPECT_EQ(keep(BillBoard::create(9))->getMode(), 0);
    b->setMode(1);
    EXPECT_EQ(b->getMode(), 1);
}

TEST_F(BillBoardTest, WithoutIntensiveUpdatesTheOrientationWaitsForUpdateBillboards) {
    camera({0, 0, 10}, {0, 0, 0});
    BillBoard* b = billboard(0, {0, 0, 0});
    b->setIsUpdateIntensive(false);
    b->visit(Mat4(), visit_flag::kTransformDirty);
    expectNear(column(b->getBillboardTransform(), 2), {0, 0, 1}, "first");
    // The camera moves to the side and the billboard along x: it follows without turning.
    camera({10, 0, 0}, {0, 0, 0});
    b->setPosition3D({2, 0, 0});
    b->visit(Mat4(), visit_flag::kCameraChanged);
    expectNear(column(b->getBillboardTransform(), 2), {0, 0, 1}, "kept");
    expectNear(translationOf(b->getBillboardTransform()), {2, 0, 0}, "moved");
    b->updateBillboards();
    b->visit(Mat4(), visit_flag::kCameraChanged);
    expectNear(column(b->getBillboardTransform(), 2), {1, 0, 0}, "turned");
    // Intensive (the default), every qualifying visit turns it.
    BillBoard* busy = billboard(0, {0, 0, 0});
    busy->visit(Mat4(), visit_flag::kTransformDirty);
    camera({0, 0, 10}, {0, 0, 0});
    busy->visit(Mat4(), visit_flag::kCameraChanged);
    expectNear(column(busy->getBillboardTransform(), 2), {0, 0, 1}, "busy");
}

TEST_F(BillBoardTest, TheBoundingSphereHidesTheBillboardAndTellsItsChildren) {
    BillBoard* wide = keep(BillBoard::createWithTexture(texture(100, 50)));
    ASSERT_NE(wide, nullptr);
    wide->enableCheckBoundingSphereVisible(true, -1, false);
    EXPECT_NEAR(wide->getBoundingSphereRadius(), 27.95085f, 1e-3f);
    wide->enableCheckBoundingSphereVisible(false, 5, true);
    EXPECT_EQ(wide->getBoundingSphereRadius(), 0);

    camera({0, 0, 10}, {0, 0, 0});
    struct Case {
        Vec3 at;
        bool seen;
    } cases[] = {{{0, 0, 0}, true}, {{0, 0, 50}, false}, {{500, 0, 0}, false}};
    for (const Case& c : cases) {
        BillBoard* b = billboard(0, c.at, 4);
        Probe* child = Probe::create();
        b->addChild(child);
        b->enableCheckBoundingSphereVisible(true, -1, true);
        const std::uint32_t bytes = written([&] { b->visit(Mat4(), visit_flag::kTransformDirty); });
        EXPECT_EQ(b->isSphereVisible(), c.seen) << c.at.x << "," << c.at.z;
        EXPECT_EQ(bytes > 0, c.seen) << "drew itself";
        EXPECT_EQ(child->visits, 1);
        EXPECT_EQ(child->flags & 0xC0u, c.seen ? 0x40u : 0x80u);
        EXPECT_EQ(child->parent, b->getBillboardTransform());
    }
}

TEST_F(BillBoardTest, AnEmptyBillboardCarriesItsChildrenWithoutDrawing) {
    camera({0, 0, 10}, {0, 0, 0});
    BillBoard* b = billboard(0, {4, 0, 0});
    Probe* child = Probe::create();
    b->addChild(child);
    EXPECT_EQ(written([&] { b->visit(Mat4(), visit_flag::kTransformDirty); }), 0u);
    EXPECT_EQ(child->visits, 1);
    // Turned towards the camera, and the children's draw-order key is the billboard's.
    EXPECT_NE(column(b->getBillboardTransform(), 2).x, 0.0f);
    EXPECT_EQ(child->parent, b->getBillboardTransform());
    EXPECT_EQ(child->getDrawOrderKey(), b->getDrawOrderKey());
    EXPECT_EQ(b->getDrawOrderKey() >> 24, 3u);
    EXPECT_EQ(b->getNodeToWorldTransform(), b->getBillboardTransform());
}

TEST_F(BillBoardTest, RaysMeetTheBillboardWhereItIsTurned) {
    // Turned about y towards a camera on +x, a 2 x 2 billboard stands in the y-z plane.
    camera({10, 0, 0}, {0, 0, 0});
    BillBoard* b = billboard(2, {0, 0, 0}, 2);
    b->visit(Mat4(), visit_flag::kTransformDirty);
    Vec3 hit{9, 9, 9};
    EXPECT_TRUE(b->checkIntersectWithRay({10, 0.5f, 0.5f}, {-10, 0.5f, 0.5f}, &hit, false, false, 0, Rect()));
    expectNear(hit, {0, 0.5f, 0.5f}, "hit");
    // Along z it runs in the billboard's plane (the plain node's plane would be met).
    EXPECT_FALSE(b->checkIntersectWithRay({0.5f, 0.5f, 10}, {0.5f, 0.5f, -10}, &hit, false, false, 0, Rect()));
    EXPECT_FALSE(b->checkIntersectWithRay({10, 3, 0}, {-10, 3, 0}, &hit, false, false, 0, Rect()));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(BillBoardTest, BillboardsAndWhatTheyCarryShowUnderTheScenesCamera) {
    // The scene's orthographic camera sits at the origin: along its view is the way to face it.
    BillBoard* own = BillBoard::createWithTexture(texture(8, 8), BillBoard::kViewPlaneOriented);
    own->setPosition(12, 24);
    scene_->addChild(own);
    BillBoard* carrier = BillBoard::create(BillBoard::kViewPlaneOriented);
    carrier->setPosition(44, 24);
    Sprite* carried = Sprite::createWithTexture(texture(6, 6));
    carrier->addChild(carried);
    scene_->addChild(carrier);
    drawFrames();
    EXPECT_EQ(readPixel(12, 24), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(44, 24), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(28, 24), kBlack);
}

}  // namespace
}  // namespace engine::testing
