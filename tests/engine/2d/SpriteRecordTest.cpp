// Sprite records without a render thread: the transform-changed byte, culling and the
// render-target pass.
#include "SceneGraphTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"

namespace engine::testing {
namespace {

// Renders a tiny scene and checks the command bytes its sprites write, so a wrong matrix, culling
// decision or field offset shows without any pixels. SetUp puts one 2 x 2 sprite in an entered
// scene; drawRecords renders one frame and picks out its draw records, which the tests read by
// field offset or compare whole. A sprite remembers what earlier frames sent, so the number of
// frames rendered before a check is part of each expectation. Render-target mode is a switch
// outside the scene: tests set it for chosen frames and clear it before the next assertion that
// could leave the test.
class SpriteRecords : public SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        // Two by two texels shown as 2 x 2 points, so the centre anchor lies 1 point in from each
        // side and expected translations stay easy to work out. The pixels are blank because the
        // tests look only at records.
        texture = new Texture2D();
        static const std::uint8_t kPixels[16] = {};
        ASSERT_TRUE(texture->initWithData(kPixels, sizeof kPixels, PixelFormat::RGBA8888, 2, 2, {2, 2}));
        scene = Scene::create();
        scene->onEnter();
        sprite = Sprite::createWithTexture(texture);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // sprite without checking it again.
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(100, 100);
        scene->addChild(sprite);
    }
    // The draw records of one frame, in order.
    std::vector<const std::uint8_t*> drawRecords() {
        // Without this the result would mix in records of earlier frames. Callers finish reading
        // the returned pointers before they call again, since the next call clears the records
        // these came from.
        clearRecords();
        scene->render();
        std::vector<const std::uint8_t*> records;
        // The id at position i belongs to the record at position i, so this one index serves both
        // lookups.
        const std::vector<std::uint16_t> ids = recordIds();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == sprite_command::kDraw) records.push_back(recordAt(i));
        return records;
    }

    // Also used for the extra sprites that the byte-for-byte and placement tests create.
    Texture2D* texture = nullptr;
    Scene* scene = nullptr;
    // Already a child of scene. Tests that compare other sprites hide it so that it adds no record
    // of its own.
    Sprite* sprite = nullptr;
};

TEST_F(SpriteRecords, TheFirstFrameSendsTheQuadAndEveryRecordSaysWhetherTheTransformMoved) {
    clearRecords();
    scene->render();
    // The whole sequence is fixed, not just the draw: a record added, lost or moved in the first
    // frame fails here. Position 3 in it, id 17, is the draw record read next.
    EXPECT_EQ(recordIds(), (std::vector<std::uint16_t>{1, 5, 97, 17, 58, 3, 11, 13, 4, 2}));
    const std::uint8_t* draw = recordAt(3);
    EXPECT_EQ(readCommandField<SpriteProxy*>(draw, SpriteDrawRecord::kProxy), sprite->getProxy());
    EXPECT_EQ(draw[SpriteDrawRecord::kTransformChanged], 1);
    // The matrix is stored column by column in 4-byte floats, so element 12, 48 bytes in, is the x
    // translation.
    EXPECT_EQ(readCommandField<float>(draw, SpriteDrawRecord::kTransform + 12 * 4), 99);  // 100 - anchor 1

    // Nothing was touched since the first frame, so the sprite is still drawn but its byte falls
    // to 0. Moving it by a single point below brings the byte back to 1.
    std::vector<const std::uint8_t*> again = drawRecords();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0][SpriteDrawRecord::kTransformChanged], 0);
    sprite->setPosition(101, 100);
    again = drawRecords();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0][SpriteDrawRecord::kTransformChanged], 1);
}

TEST_F(SpriteRecords, TheDrawRecordCarriesTheBlendEquation) {
    // Both ends of the byte range and a value between them: the equation must pass through as
    // given, with no clamping or mapping.
    for (std::uint8_t equation : {std::uint8_t{0}, std::uint8_t{6}, std::uint8_t{255}}) {
        sprite->setBlendEquation(equation);
        EXPECT_EQ(sprite->getBlendEquation(), equation);
        const std::vector<const std::uint8_t*> records = drawRecords();
        ASSERT_EQ(records.size(), 1u);
        // Read as 32 bits although the setter takes a byte, so the three bytes above it must be
        // zero too. A sign-extended 255 would fail here.
        EXPECT_EQ(readCommandField<std::uint32_t>(records[0], SpriteDrawRecord::kBlendEquation), equation);
    }
}

TEST_F(SpriteRecords, OffScreenSpritesWriteOnlyInRenderTargetPasses) {
    // Far outside the view on both axes, so the ordinary pass culls the sprite and writes nothing.
    sprite->setPosition(5000, 5000);
    EXPECT_TRUE(drawRecords().empty());
    setRenderTargetActive(true);
    std::vector<const std::uint8_t*> records = drawRecords();
    // Switched off before the assertion, because a failing ASSERT returns at once and would leave
    // the mode on.
    setRenderTargetActive(false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][SpriteDrawRecord::kColorPresent], 1);
    // The sprite has not moved since the culled frame above, yet the byte is 1: a render-target
    // record says so whether or not there was a move.
    EXPECT_EQ(records[0][SpriteDrawRecord::kTransformChanged], 1);
    // The default colour, white at full opacity. Ordinary passes leave this field zero.
    EXPECT_EQ(readCommandField<std::uint32_t>(records[0], SpriteDrawRecord::kColor), 0xFFFFFFFFu);
}

// Every byte of the draw record, its padding included, for each kind of pass: written field by
// field here, compared as a whole.
TEST_F(SpriteRecords, TheDrawRecordHoldsItsFieldsAndZeroedPaddingByteForByte) {
    struct Case {
        const char* name;
        // Earlier frames use up the first-frame flags, so the last record shows the effect of this
        // change alone.
        std::function<void(Sprite*)> set;  // before the last frame, whose record is compared
        bool renderTarget;
        int frames;
        // 7 in a sprite's first frame, 1 after a move and 0 otherwise. It is separate from
        // changed: the render-target cases expect flags 0 with changed 1.
        std::uint32_t flags;
        float globalZ;
        std::uint32_t key, src, dst;
        std::uint8_t equation;
        // Expected colour bytes, zero outside render-target passes. With opacity 128 multiplied
        // in, 200, 100 and 51 become 200 * 128 / 255 = 100.4, 50.2 and 25.6, cut down to 100, 50
        // and 25. The last one tells truncation from rounding.
        std::uint8_t colour[4];
        std::uint8_t changed;
    };
    // The odd values in the order and blend case are chosen to show mistakes: the key has four
    // different bytes, so a swapped or shifted byte is seen, and 0xC7 has its top bit set, so sign
    // extension would spill into the bytes after it.
    const Case cases[] = {
        {"first frame", [](Sprite*) {}, false, 1, 7, 0, 0, 770, 771, 0, {0, 0, 0, 0}, 1},
        {"unchanged", [](Sprite*) {}, false, 2, 0, 0, 0, 770, 771, 0, {0, 0, 0, 0}, 0},
        {"moved", [](Sprite* s) { s->setPosition(31.5f, 40); }, false, 2, 1, 0, 0, 770, 771, 0, {0, 0, 0, 0}, 1},
        {"own order, blend and equation",
         [](Sprite* s) {
             s->setGlobalZOrder(-2.5f);
             s->setDrawOrderKey(0xA1B2C3D4u, false);
             s->setBlendFunc({0x0306, 0x0305});
             s->setBlendEquation(0xC7);
         },
         false, 2, 0, -2.5f, 0xA1B2C3D4u, 0x0306, 0x0305, 0xC7, {0, 0, 0, 0}, 0},
        {"render target, colour times opacity",
         [](Sprite* s) { s->setColor({200, 100, 51}), s->setOpacity(128), s->setOpacityModifyRGB(true); },
         true, 2, 0, 0, 0, 770, 771, 0, {100, 50, 25, 128}, 1},
        {"render target, colour kept",
         [](Sprite* s) { s->setColor({200, 100, 51}), s->setOpacity(128), s->setOpacityModifyRGB(false); },
         true, 2, 0, 0, 0, 770, 771, 0, {200, 100, 51, 128}, 1},
    };
    sprite->setVisible(false);
    for (const Case& c : cases) {
        // A new sprite for each case, since one that had already been drawn could not produce a
        // first-frame record.
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(30, 40);
        scene->addChild(s);
        const std::uint8_t* drawn = nullptr;
        for (int frame = 1; frame <= c.frames; ++frame) {
            if (frame == c.frames) c.set(s);
            // Only the compared frame is a render-target pass; the frame before it is an ordinary
            // one.
            setRenderTargetActive(c.renderTarget && frame == c.frames);
            // Each frame overwrites the pointer, so what remains after the loop is the record of
            // the last frame, the one made after set ran.
            for (const std::uint8_t* r : drawRecords())
                if (readCommandField<const void*>(r, SpriteDrawRecord::kProxy) == s->getProxy()) drawn = r;
        }
        setRenderTargetActive(false);
        ASSERT_NE(drawn, nullptr) << c.name;
        // The initialiser puts the id in byte 0 and zeroes the rest. Whatever is not written
        // below, such as the padding and the canvas pointer, must therefore be zero in the real
        // record.
        std::uint8_t expected[SpriteDrawRecord::kSize] = {sprite_command::kDraw};
        writeCommandField(expected, SpriteDrawRecord::kProxy, s->getProxy());
        writeCommandField(expected, SpriteDrawRecord::kGlobalZ, c.globalZ);
        writeCommandField(expected, SpriteDrawRecord::kDrawOrderKey, c.key);
        writeCommandField(expected, SpriteDrawRecord::kBlendSrc, c.src);
        writeCommandField(expected, SpriteDrawRecord::kBlendDst, c.dst);
        expected[SpriteDrawRecord::kBlendEquation] = c.equation;
        // From the parent's matrix and the sprite's own, not from what the visit stored.
        const Mat4 world = scene->getNodeToWorldTransform() * s->getNodeToParentTransform();
        writeCommandField(expected, SpriteDrawRecord::kTransform, world.m);
        writeCommandField(expected, SpriteDrawRecord::kFlags, c.flags);
        std::memcpy(expected + SpriteDrawRecord::kColor, c.colour, 4);
        expected[SpriteDrawRecord::kTransformChanged] = c.changed;
        expected[SpriteDrawRecord::kColorPresent] = c.renderTarget;
        // Compared byte by byte so that a failure names the offset. The int casts make the values
        // print as numbers instead of characters.
        for (std::uint32_t i = 0; i < SpriteDrawRecord::kSize; ++i)
            EXPECT_EQ(int(drawn[i]), int(expected[i])) << c.name << ", byte " << i;
        // Taken out so that the next case renders without it.
        scene->removeChild(s);
    }
}

// The culling box must follow flips and rotations: each sprite below (2 x 2 points scaled by 10,
// anchored at its centre) lies across or just beyond an edge of the view.
TEST_F(SpriteRecords, SpritesAcrossAnEdgeDrawAndThoseJustBeyondItDoNotWhateverTheirFlipOrRotation) {
    // Asked of the director so that the edge cases hold for whatever view size the fixture has.
    const dmath::Size view = Director::getInstance()->getWinSize();
    const float w = view.width, h = view.height;
    struct Case {
        const char* name;
        float x, y, scaleX, scaleY, rotation;
        bool drawn;
    };
    // At scale 10 the sprite reaches 10 points each way: at x = -5 it covers -15 to 5 and crosses
    // the edge, at -15 it covers -25 to -5 and does not. Scaled 30 x 1 and turned by 90 degrees it
    // is 2 wide and 60 high, so y = -25 reaches up to 5 but y = -35 only to -5. Negative scales
    // swap the corners, so a box that took them in fixed order would come out inverted.
    const Case cases[] = {
        {"across the left edge", -5, h / 2, 10, 10, 0, true},
        {"beyond the left edge", -15, h / 2, 10, 10, 0, false},
        {"flipped across the right edge", w + 5, h / 2, -10, 10, 0, true},
        {"flipped beyond the right edge", w + 15, h / 2, -10, 10, 0, false},
        {"flipped upside down across the top", w / 2, h + 5, 10, -10, 0, true},
        {"flipped upside down beyond the bottom", w / 2, -15, 10, -10, 0, false},
        {"long and turned across the bottom", w / 2, -25, 30, 1, 90, true},
        {"long and turned beyond the bottom", w / 2, -35, 30, 1, 90, false},
        {"turned and flipped across the right", w + 25, h / 2, -1, 30, 90, true},
    };
    // One sprite serves all cases, so each pass sets every value that the table varies; none may
    // carry over from the case before.
    for (const Case& c : cases) {
        sprite->setPosition(c.x, c.y);
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(c.scaleY);
        sprite->setRotation(c.rotation);
        EXPECT_EQ(drawRecords().size(), c.drawn ? 1u : 0u) << c.name;
    }
}

TEST_F(SpriteRecords, TextureCoordinatesShrinkByHalfATexelAndFollowTheFlips) {
    // 64 texels wide, so half a texel is 0.5 / 64 = 1/128 in texture coordinates.
    auto* wide = new Texture2D();
    static const std::uint8_t kPixels[64 * 2 * 4] = {};
    ASSERT_TRUE(wide->initWithData(kPixels, sizeof kPixels, PixelFormat::RGBA8888, 64, 2, {64, 2}));
    Sprite* s = Sprite::createWithTexture(wide);
    ASSERT_NE(s, nullptr);
    // Without the stretch fix the coordinates run to the very edges of the texture.
    EXPECT_EQ(s->getQuad().tl.u, 0);
    EXPECT_EQ(s->getQuad().br.u, 1);
    s->setFixStretchTexel(true);
    EXPECT_FLOAT_EQ(s->getQuad().tl.u, 1.0f / 128);
    EXPECT_FLOAT_EQ(s->getQuad().tr.u, 1 - 1.0f / 128);
    // Turned off again so that the flips below give exactly 0 and 1 instead of inset values.
    s->setFixStretchTexel(false);
    s->setFlippedX(true);
    EXPECT_EQ(s->getQuad().tl.u, 1);
    EXPECT_EQ(s->getQuad().tr.u, 0);
    // The horizontal flip stays on; only v is checked from here, as the two flips act on separate
    // coordinates.
    s->setFlippedY(true);
    EXPECT_EQ(s->getQuad().tl.v, 1);  // v counts from the image's top row
    EXPECT_EQ(s->getQuad().bl.v, 0);
}

// The world matrix, culling and record of each kind of placement, fixed bit for bit: the visit's
// matrix and culling shortcuts must give what the general products give. Each sprite is 2 x 2
// points, anchored at its centre unless the case says otherwise.
TEST_F(SpriteRecords, EachPlacementDrawsWithItsExactMatrixAndCulling) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> place;
        bool drawn;
        // Column by column, with the translation in elements 12 to 14. Hexadecimal floats give
        // each value without decimal rounding, which the bitwise comparison needs.
        float matrix[16];
    };
    // Fixed numbers, unlike in the edge test above, because the expected matrices contain them:
    // 0x1.4p+9 is 640 and 0x1.ep+8 is 480. The edge cases depend on the view having this size.
    const float w = 640, h = 480;
    // Gives the last two cases a parent that turns, scales and moves them, so their world matrix
    // is a true product of two.
    Node* turned = Node::create();
    turned->setPosition(300, 200);
    turned->setRotation(45);
    turned->setScale(1.5f);
    scene->addChild(turned);
    // Touching counts as visible on the left, right and bottom but not at the top: x = -2 covers
    // -2 to 0 and draws, x = 640 draws and 640.01 does not, y = 480 does not. Translations include
    // the scaled anchor: at y = 60 with anchor 1, height 2 and scale 4, 60 - 8 = 52, or 0x1.ap+5.
    // setScale with one argument scales z as well, so element 10 is 4 there but stays 1 with two
    // arguments.
    const Case cases[] = {
        {"translated", [](Sprite* s) { s->setPosition(100.25f, 37.5f); }, true,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.8dp+6f, 0x1.24p+5f, 0, 0x1p+0f}},
        {"scaled", [](Sprite* s) { s->setPosition(200, 150), s->setScale(3, 0.5f); }, true,
         {0x1.8p+1f, 0, 0, 0, 0, 0x1p-1f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.8ap+7f, 0x1.2bp+7f, 0, 0x1p+0f}},
        {"rotated", [](Sprite* s) { s->setPosition(320, 240), s->setRotation(30); }, true,
         {0x1.bb67aep-1f, -0x1p-1f, 0, 0, 0x1p-1f, 0x1.bb67aep-1f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.3ea24cp+8f, 0x1.df4498p+7f, 0, 0x1p+0f}},
        {"rotational skew", [](Sprite* s) { s->setPosition(320, 240), s->setRotationSkewX(15), s->setRotationSkewY(40); }, true,
         {0x1.8836fap-1f, -0x1.491b76p-1f, 0, 0, 0x1.0907dcp-2f, 0x1.ee8dd4p-1f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.3ef9a2p+8f, 0x1.df5a8ep+7f, 0, 0x1p+0f}},
        {"skewed", [](Sprite* s) { s->setPosition(50, 400), s->setSkewX(20), s->setSkewY(-10); }, true,
         {0x1p+0f, -0x1.691e2p-3f, 0, 0, 0x1.74b49ep-2f, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.851696p+5f, 0x1.8f2d24p+8f, 0, 0x1p+0f}},
        {"anchored at the top left", [](Sprite* s) { s->setPosition(50, 60), s->setAnchorPoint({0, 1}), s->setScale(4); }, true,
         {0x1p+2f, 0, 0, 0, 0, 0x1p+2f, 0, 0, 0, 0, 0x1p+2f, 0, 0x1.9p+5f, 0x1.ap+5f, 0, 0x1p+0f}},
        {"anchor ignored", [](Sprite* s) { s->setPosition(70, 80), s->setIgnoreAnchorPointForPosition(true); }, true,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.18p+6f, 0x1.4p+6f, 0, 0x1p+0f}},
        {"flipped by scale", [](Sprite* s) { s->setPosition(400, 300), s->setScale(-2, -3); }, true,
         {-0x1p+1f, -0.0f, -0.0f, -0.0f, -0.0f, -0x1.8p+1f, -0.0f, -0.0f, 0, 0, 0x1p+0f, 0, 0x1.92p+8f, 0x1.2fp+8f, 0, 0x1p+0f}},
        {"flipped texture", [](Sprite* s) { s->setPosition(410, 310), s->setFlippedX(true), s->setFlippedY(true); }, true,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.99p+8f, 0x1.35p+8f, 0, 0x1p+0f}},
        {"raised", [](Sprite* s) { s->setPosition(420, 320), s->setPositionZ(5); }, true,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.a3p+8f, 0x1.3fp+8f, 0x1.4p+2f, 0x1p+0f}},
        {"touching the left edge", [](Sprite* s) { s->setAnchorPoint({0, 0}), s->setPosition(-2, 100); }, true,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, -0x1p+1f, 0x1.9p+6f, 0, 0x1p+0f}},
        {"touching the right edge", [w](Sprite* s) { s->setAnchorPoint({0, 0}), s->setPosition(w, 100); }, true,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.4p+9f, 0x1.9p+6f, 0, 0x1p+0f}},
        {"touching the bottom edge", [](Sprite* s) { s->setAnchorPoint({0, 0}), s->setPosition(100, -2); }, true,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.9p+6f, -0x1p+1f, 0, 0x1p+0f}},
        {"touching the top edge", [h](Sprite* s) { s->setAnchorPoint({0, 0}), s->setPosition(100, h); }, false,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.9p+6f, 0x1.ep+8f, 0, 0x1p+0f}},
        {"beyond the right edge", [w](Sprite* s) { s->setAnchorPoint({0, 0}), s->setPosition(w + 0.01f, 100); }, false,
         {0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0, 0, 0, 0x1p+0f, 0, 0x1.400148p+9f, 0x1.9p+6f, 0, 0x1p+0f}},
        {"turned corner across the left edge", [](Sprite* s) { s->setPosition(0.5f, 100), s->setRotation(45); }, true,
         {0x1.6a09e4p-1f, -0x1.6a09e8p-1f, 0, 0, 0x1.6a09e8p-1f, 0x1.6a09e4p-1f, 0, 0, 0, 0, 0x1p+0f, 0, -0x1.d413ccp-1f, 0x1.9p+6f, 0, 0x1p+0f}},
        {"under a turned parent", [turned](Sprite* s) { turned->addChild(s), s->setPosition(10, 5), s->setScale(2); }, true,
         {0x1.0f876cp+1f, -0x1.0f876ep+1f, 0, 0, 0x1.0f876ep+1f, 0x1.0f876cp+1f, 0, 0, 0, 0, 0x1.8p+1f, 0, 0x1.37aad2p+8f, 0x1.8564b6p+7f, 0, 0x1p+0f}},
        {"turned under a turned parent", [turned](Sprite* s) { turned->addChild(s), s->setPosition(-20, 8), s->setRotation(-30); }, true,
         {0x1.72ea6p+0f, -0x1.8d8bdp-2f, 0, 0, 0x1.8d8bdp-2f, 0x1.72ea6p+0f, 0, 0, 0, 0, 0x1.8p+0f, 0, 0x1.1d6f5ap+8f, 0x1.c94692p+7f, 0, 0x1p+0f}},
    };
    // Hidden, or its record would upset the count of proxies below.
    sprite->setVisible(false);
    std::vector<Sprite*> sprites;
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithTexture(texture);
        c.place(s);
        // The two cases under the turned parent have already been added by place; a node that has
        // a parent must not be added a second time.
        if (!s->getParent()) scene->addChild(s);
        // Kept in table order, so sprites[i] is checked against cases[i].
        sprites.push_back(s);
    }
    // The first frame moves every sprite; the second writes them unchanged.
    for (int frame = 0; frame < 2; ++frame) {
        std::map<const void*, const std::uint8_t*> byProxy;
        // Keyed by proxy so that the checks do not depend on the order in which sprites are drawn.
        for (const std::uint8_t* r : drawRecords()) byProxy[readCommandField<const void*>(r, SpriteDrawRecord::kProxy)] = r;
        // 16 of the 18 cases are drawn. This also catches a record from a sprite that is not in
        // the table.
        EXPECT_EQ(byProxy.size(), std::size_t(std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.drawn; })));
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const Case& c = cases[i];
            // Checked for culled sprites too, before the record lookup, so their matrices are
            // covered although they write nothing.
            const Mat4 world = sprites[i]->getNodeToWorldTransform();
            // A bitwise comparison tells -0.0 from 0, which == would not. That is why the case
            // flipped by scale spells out its negative zeros.
            EXPECT_EQ(std::memcmp(world.m, c.matrix, sizeof c.matrix), 0) << c.name << " in frame " << frame;
            const auto found = byProxy.find(sprites[i]->getProxy());
            // Fatal on purpose: past this point a drawn case surely has an entry, so found can be
            // dereferenced.
            ASSERT_EQ(found != byProxy.end(), c.drawn) << c.name << " in frame " << frame;
            if (!c.drawn) continue;
            const std::uint8_t* r = found->second;
            EXPECT_EQ(std::memcmp(r + SpriteDrawRecord::kTransform, c.matrix, sizeof c.matrix), 0) << c.name;
            EXPECT_EQ(readCommandField<const void*>(r, SpriteDrawRecord::kCanvas), nullptr) << c.name;
            EXPECT_EQ(readCommandField<float>(r, SpriteDrawRecord::kGlobalZ), 0) << c.name;
            EXPECT_EQ(readCommandField<std::uint32_t>(r, SpriteDrawRecord::kDrawOrderKey), 0u) << c.name;
            EXPECT_EQ(readCommandField<std::uint32_t>(r, SpriteDrawRecord::kBlendSrc), 770u) << c.name;  // not premultiplied
            EXPECT_EQ(readCommandField<std::uint32_t>(r, SpriteDrawRecord::kBlendDst), 771u) << c.name;
            EXPECT_EQ(readCommandField<std::uint32_t>(r, SpriteDrawRecord::kBlendEquation), 0u) << c.name;
            EXPECT_EQ(readCommandField<std::uint32_t>(r, SpriteDrawRecord::kColor), 0u) << c.name;
            // Only the first frame reports a move. The second must repeat the same matrix with the
            // byte at 0.
            EXPECT_EQ(r[SpriteDrawRecord::kTransformChanged], frame == 0 ? 1 : 0) << c.name;
            EXPECT_EQ(r[SpriteDrawRecord::kColorPresent], 0) << c.name;
        }
    }
}

// Every setter that turns or skews a sprite, and the one that turns it back: each frame draws
// it with the general product's matrix, whichever product the visit chose.
TEST_F(SpriteRecords, EveryTurnAndItsUndoDrawWithTheGeneralMatrix) {
    struct Case {
        const char* name;
        // undo sets the same property back, so each case hands the sprite on unturned to the next.
        std::function<void(Sprite*)> turn, undo;
    };
    const Case cases[] = {
        {"rotation", [](Sprite* s) { s->setRotation(30); }, [](Sprite* s) { s->setRotation(0); }},
        {"rotational skew x", [](Sprite* s) { s->setRotationSkewX(15); }, [](Sprite* s) { s->setRotationSkewX(0); }},
        {"rotational skew y", [](Sprite* s) { s->setRotationSkewY(40); }, [](Sprite* s) { s->setRotationSkewY(0); }},
        {"skew x", [](Sprite* s) { s->setSkewX(20); }, [](Sprite* s) { s->setSkewX(0); }},
        {"skew y", [](Sprite* s) { s->setSkewY(-10); }, [](Sprite* s) { s->setSkewY(0); }},
        {"rotation 3D about x", [](Sprite* s) { s->setRotation3D({20, 0, 0}); }, [](Sprite* s) { s->setRotation3D({}); }},
        {"rotation 3D about z", [](Sprite* s) { s->setRotation3D({0, 0, 35}); }, [](Sprite* s) { s->setRotation3D({}); }},
        {"earlier 3D rotation", [](Sprite* s) { s->setRotation3DOld({0, 30, 0}); }, [](Sprite* s) { s->setRotation3DOld({}); }},
        {"quaternion", [](Sprite* s) { s->setRotationQuat(quaternionFromNodeAngles(10, 0, 25, 25)); },
         [](Sprite* s) { s->setRotationQuat(quaternionFromNodeAngles(0, 0, 0, 0)); }},
    };
    sprite->setPosition(320, 240);
    // An ASSERT inside a lambda leaves only the lambda, so after a failure the remaining steps and
    // cases still run, and records[0] is never read from an empty list.
    auto expectGeneralMatrix = [&](const char* name, const char* when) {
        const std::vector<const std::uint8_t*> records = drawRecords();
        ASSERT_EQ(records.size(), 1u) << name << ' ' << when;
        // Made afresh from the node's values, not from what the visit kept.
        const Mat4 general = scene->getNodeToWorldTransform() * sprite->getNodeToParentTransform();
        // Bit for bit: a shortcut that is merely close, or that gives a zero of the other sign,
        // fails.
        EXPECT_EQ(std::memcmp(records[0] + SpriteDrawRecord::kTransform, general.m, sizeof general.m), 0)
            << name << ' ' << when;
    };
    for (const Case& c : cases) {
        // Drawn while unturned, so the turn that follows has to switch a sprite whose matrix was
        // already worked out the simple way.
        expectGeneralMatrix(c.name, "before");
        c.turn(sprite);
        sprite->setPosition(321, 240);  // both roads see a move in each frame
        expectGeneralMatrix(c.name, "turned");
        c.undo(sprite);
        // Moves back from 321, so the frame after the undo needs a new matrix as well and cannot
        // pass by repeating an old one.
        sprite->setPosition(320, 240);
        expectGeneralMatrix(c.name, "turned back");
    }
}

}  // namespace
}  // namespace engine::testing
