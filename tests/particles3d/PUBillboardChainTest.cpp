// The billboard chain: its rings (the oldest element dropped when full, counts, removal, the
// newest at index 0), the camera-facing pairs with their texture coordinates in both
// directions, two chains in one vertex array, the records of a render with their one-time
// registrations, and a chain's pixels under the scene's camera through the running program.
#include <gtest/gtest.h>

#include "engine/2d/Camera.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "particles3d/PUBillboardChain.h"
#include "particles3d/PUBillboardChainProxy.h"
#include "particles3d/PUBillboardChainRecords.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

using Element = PUBillboardChain::Element;

Element element(Vec3 position, float width = 2, float texCoord = 0, Vec4 colour = {1, 1, 1, 1}) {
    Element e;
    e.position = position;
    e.width = width;
    e.texCoord = texCoord;
    e.colour = colour;
    return e;
}

void expectVec(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Draws a chain from its draw, as the beam and ribbon-trail renderers do.
class ChainNode : public Node {
public:
    static ChainNode* create() { return createNode<ChainNode>(); }
    void draw(const Mat4& transform, std::uint32_t) override {
        chain.render(transform, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, false, false);
    }
    PUBillboardChain chain{"", 1};
};

class PUBillboardChainTest : public RenderGroupPixels {
protected:
    // The ids of the records written into the game buffer by work.
    std::vector<std::uint16_t> idsWritten(const std::function<void()>& work) {
        ZQCommandBuffer& buffer = *director()->getCommandBuffer();
        std::uint32_t at = buffer.getUsedSize();
        work();
        std::vector<std::uint16_t> ids;
        while (at < buffer.getUsedSize()) {
            const std::uint8_t* record = buffer.writtenAt(at);
            const std::uint16_t id = readCommandHeader(record).id;
            if (id == 0) {
                ids.push_back(0);
                ids.push_back(readCommandField<std::uint16_t>(record, RegistrationRecord::kCommandId));
                at += RegistrationRecord::kSize;
                continue;
            }
            ids.push_back(id);
            at += sizeOf(record, id);
        }
        return ids;
    }

    static std::uint32_t sizeOf(const std::uint8_t* record, std::uint16_t id) {
        using U = BillboardChainUpdateRecord;
        const std::uint32_t count = readCommandField<std::uint32_t>(record, U::kCount);
        switch (id) {
        case 130:
        case 131: return BillboardChainBufferCreateRecord::kSize;
        case 132: return U::kPayload + count * 36;
        case 133: return (U::kPayload + count * 2 + 3) & ~3u;
        default: return BillboardChainDrawRecord::kSize;
        }
    }
};

TEST_F(PUBillboardChainTest, RingsKeepTheNewestElements) {
    PUBillboardChain chain("", 1);
    EXPECT_EQ(chain.getNumChainElements(0), 0u);
    chain.addChainElement(0, element({1, 0, 0}));
    chain.addChainElement(0, element({2, 0, 0}));
    EXPECT_EQ(chain.getNumChainElements(0), 2u);
    EXPECT_EQ(chain.getChainElement(0, 0).position.x, 2);  // the newest at the head
    for (int i = 3; i <= 21; ++i) chain.addChainElement(0, element({float(i), 0, 0}));
    // 21 elements into 20 slots: the first is gone.
    EXPECT_EQ(chain.getNumChainElements(0), 20u);
    EXPECT_EQ(chain.getChainElement(0, 0).position.x, 21);
    EXPECT_EQ(chain.getChainElement(0, 19).position.x, 2);
    chain.updateChainElement(0, 0, element({99, 0, 0}));
    EXPECT_EQ(chain.getChainElement(0, 0).position.x, 99);
    chain.removeChainElement(0);  // the oldest
    EXPECT_EQ(chain.getNumChainElements(0), 19u);
    EXPECT_EQ(chain.getChainElement(0, 18).position.x, 3);

    chain.clearChain(0);
    chain.addChainElement(0, element({5, 0, 0}));
    chain.removeChainElement(0);
    EXPECT_EQ(chain.getNumChainElements(0), 0u);
    EXPECT_EQ(chain.getSegment(0).head, PUBillboardChain::kEmpty);
}

TEST_F(PUBillboardChainTest, PairsFaceTheCameraWithTheirTextureCoordinates) {
    PUBillboardChain chain("", 2);
    // Without a visiting camera the eye is the origin, so a chain along x at z = -10 spreads in y.
    chain.addChainElement(1, element({10, 0, -10}, 2, 0.7f, {1, 0, 0, 0.5f}));
    chain.addChainElement(1, element({0, 0, -10}, 2, 0.3f, {0, 1, 0, 1}));
    chain.render(Mat4(), {GL_ONE, GL_ONE}, true, false);
    const auto& v = chain.getVertices();
    ASSERT_EQ(v.size(), 2u * 2 * 20);
    // Chain 1's pairs start at vertex 2 x 1 x 20; the head sits in the ring's slot 18.
    const std::size_t head = 2 * (20 + 18);
    expectVec(v[head].position, {0, 1, -10});
    expectVec(v[head + 1].position, {0, -1, -10});
    EXPECT_EQ(v[head].uv, (Vec2{0.3f, 0}));
    EXPECT_EQ(v[head + 1].uv, (Vec2{0.3f, 1}));
    EXPECT_EQ(v[head + 2].color, (Vec4{0.5f, 0, 0, 0.5f}));  // premultiplied
    EXPECT_EQ(chain.getIndexCount(), 6u);
    EXPECT_EQ(chain.getIndices()[0], head);
    EXPECT_EQ(chain.getIndices()[2], head + 2);

    chain.setTextureCoordDirection(1);
    chain.render(Mat4(), {GL_ONE, GL_ONE}, false, false);
    EXPECT_EQ(v[head].uv, (Vec2{0, 0.3f}));
    EXPECT_EQ(v[head + 1].uv, (Vec2{1, 0.3f}));
}

TEST_F(PUBillboardChainTest, OneElementDrawsNothingAndRegistrationsAreWrittenOnce) {
    // The registrations are written once in a process, by whichever test renders first.
    inFreshProcess([this] {
        {
            PUBillboardChain first("", 1);
            first.addChainElement(0, element({0, 0, 0}));
            // One element makes no pair: buffers are made and filled, nothing is drawn.
            EXPECT_EQ(idsWritten([&] { first.render(Mat4(), {GL_ONE, GL_ONE}, false, false); }),
                      (std::vector<std::uint16_t>{0, 130, 130, 0, 131, 131, 0, 132, 132}));
            first.addChainElement(0, element({5, 0, 0}));
            EXPECT_EQ(idsWritten([&] { first.render(Mat4(), {GL_ONE, GL_ONE}, false, false); }),
                      (std::vector<std::uint16_t>{132, 0, 133, 133, 90}));
            // Nothing changed: the draw record alone.
            EXPECT_EQ(idsWritten([&] { first.render(Mat4(), {GL_ONE, GL_ONE}, false, false); }),
                      (std::vector<std::uint16_t>{90}));
            PUBillboardChain second("", 1);
            second.addChainElement(0, element({0, 0, 0}));
            second.addChainElement(0, element({1, 0, 0}));
            EXPECT_EQ(idsWritten([&] { second.render(Mat4(), {GL_ONE, GL_ONE}, false, false); }),
                      (std::vector<std::uint16_t>{130, 131, 132, 133, 90}));
            drawFrames();
        }
        TearDown();
    });
}

TEST_F(PUBillboardChainTest, ShrunkChainsDrawOnlyTheirRebuiltIndices) {
    PUBillboardChain chain("", 1);
    for (int i = 0; i < 5; ++i) chain.addChainElement(0, element({float(i), 0, 0}));
    chain.render(Mat4(), {GL_ONE, GL_ONE}, false, false);
    EXPECT_EQ(chain.getIndexCount(), 24u);
    chain.removeChainElement(0);
    chain.removeChainElement(0);
    chain.render(Mat4(), {GL_ONE, GL_ONE}, false, false);
    EXPECT_EQ(chain.getIndexCount(), 12u);
    drawFrames();
}

TEST_F(PUBillboardChainTest, ChainsShowUnderTheScenesCamera) {
    ChainNode* node = ChainNode::create();
    // Across the window's middle, in front of the camera at the origin.
    node->chain.addChainElement(0, element({60, 24, -50}, 24, 0, {0, 1, 0, 1}));
    node->chain.addChainElement(0, element({4, 24, -50}, 24, 0, {0, 1, 0, 1}));
    scene_->addChild(node);
    drawFrames(3);
    EXPECT_EQ(readPixel(32, 24), kGreen);
    EXPECT_EQ(readPixel(32, 44), kBlack);
    EXPECT_EQ(readPixel(1, 24), kBlack);
}

}  // namespace
}  // namespace engine::testing
