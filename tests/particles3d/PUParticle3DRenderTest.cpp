// The billboard, box and sphere renderers drawing a system's particles through the running
// program: the pixels of a billboard under the scene's camera, the records of a first and a
// later frame, face culling by billboard type, clones sharing their source's state block,
// reset giving the new twin its buffers, and a system outside the camera writing nothing.
#include <gtest/gtest.h>

#include "engine/2d/Camera.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "particles3d/PUParticle3DQuadRender.h"
#include "particles3d/PUParticle3DShapeRenders.h"
#include "particles3d/ParticleSystem3D.h"
#include "particles3d/Particle3DRenderProxy.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/particles3d/HandParticleSystem.h"
#include "tests/engine/renderer/RenderGroupTestSupport.h"

namespace engine::testing {
namespace {

// Tests hang a hand-filled particle system under the scene and look at it from two sides. One side
// runs whole frames and reads pixels back, which covers everything up to the finished drawing. The
// other visits a node directly and walks the command records that the visit appended to the
// director's buffer, which shows what was asked for and in which order. State held by the
// renderers' twins is read on the render thread, after a frame has run.
class PUParticle3DRenderTest : public RenderGroupPixels {
protected:
    HandSystem* show(PURender* render, std::uint32_t quota = 8) {
        HandSystem* system = HandSystem::create(quota);
        system->setRender(render);
        scene_->addChild(system);
        return system;
    }
    // The ids of the records one visit of the scene writes.
    std::vector<std::uint16_t> idsOfAVisit(Node* node) {
        // The used size is taken before the visit, so records already in the buffer are skipped.
        // The walk then hops from header to header and depends on sizeOf being exact: one wrong
        // size would make it read an id from the middle of a record.
        ZQCommandBuffer& buffer = *director()->getCommandBuffer();
        std::uint32_t at = buffer.getUsedSize();
        Camera::setVisitingCamera(Camera::getDefaultCamera());
        node->visit(Mat4(), visit_flag::kTransformDirty);
        Camera::setVisitingCamera(nullptr);
        std::vector<std::uint16_t> ids;
        while (at < buffer.getUsedSize()) {
            const std::uint8_t* record = buffer.writtenAt(at);
            const std::uint16_t id = readCommandHeader(record).id;
            ids.push_back(id);
            at += sizeOf(record, id);
        }
        return ids;
    }
    // Create and draw records have fixed sizes, while the two updates grow with their count.
    // Record 86 takes 36 bytes per element; record 88 takes 2 and is rounded up to a multiple of
    // 4, so with a payload offset that is itself such a multiple, 3 elements fill 8 bytes instead
    // of 6. An id without a case is measured as a draw record, so a new record kind needs its own
    // case here.
    static std::uint32_t sizeOf(const std::uint8_t* record, std::uint16_t id) {
        using U = Particle3DBufferUpdateRecord;
        const std::uint32_t count = readCommandField<std::uint32_t>(record, U::kCount);
        switch (id) {
        case 85:
        case 87: return Particle3DBufferCreateRecord::kSize;
        case 86: return U::kPayload + count * 36;
        case 88: return (U::kPayload + count * 2 + 3) & ~3u;
        default: return Particle3DDrawRecord::kSize;
        }
    }
};

TEST_F(PUParticle3DRenderTest, BillboardsShowTheirParticlesColour) {
    PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
    ASSERT_NE(render, nullptr);
    HandSystem* system = show(render);
    system->add({20, 24, 0}, 12, {1, 0, 0, 1});
    system->add({46, 24, 0}, 8, {0, 0, 1, 1});
    drawFrames(3);
    EXPECT_EQ(readPixel(20, 24), kRed);
    // A width of 12 around (20, 24) reaches from 14 to 26 and from 18 to 30, so this pixel lies
    // just inside the corner.
    EXPECT_EQ(readPixel(25, 29), kRed);
    EXPECT_EQ(readPixel(46, 24), kBlue);
    EXPECT_EQ(readPixel(32, 24), kBlack);
    EXPECT_EQ(readPixel(46, 34), kBlack);
}

TEST_F(PUParticle3DRenderTest, BoxesAndSpheresShowTheirParticlesToo) {
    HandSystem* boxes = show(PUParticle3DBoxRender::create());
    boxes->add({16, 24, 0}, 10, {0, 1, 0, 1});
    HandSystem* spheres = show(PUSphereRender::create());
    spheres->add({48, 24, 0}, 12, {1, 0, 0, 1});
    drawFrames(3);
    EXPECT_EQ(readPixel(16, 24), kGreen);
    EXPECT_EQ(readPixel(48, 24), kRed);
    // The box ends near x 21 and the sphere begins near x 42, so the middle must stay background.
    EXPECT_EQ(readPixel(32, 24), kBlack);
}

TEST_F(PUParticle3DRenderTest, FirstFramesMakeBuffersLaterOnesOnlyFillAndDraw) {
    PUParticle3DQuadRender* quad = PUParticle3DQuadRender::create();
    HandSystem* system = show(quad);
    system->add({20, 24, 0}, 4, {1, 1, 1, 1});
    EXPECT_EQ(idsOfAVisit(system), (std::vector<std::uint16_t>{85, 87, 86, 88, 84}));
    EXPECT_EQ(idsOfAVisit(system), (std::vector<std::uint16_t>{86, 88, 84}));
    // reset makes a new twin, which gets buffers of its own.
    quad->reset();
    EXPECT_EQ(idsOfAVisit(system), (std::vector<std::uint16_t>{85, 87, 86, 88, 84}));
    drawFrames(2);
    EXPECT_EQ(readPixel(20, 24), (Pixel{255, 255, 255, 255}));

    HandSystem* boxes = show(PUParticle3DBoxRender::create());
    boxes->add({20, 24, 0}, 4, {1, 1, 1, 1});
    // This address is where the next record will start. It is taken before the visit and read
    // after it, when the header has been filled in.
    const std::uint8_t* first = director()->getCommandBuffer()->writtenAt(director()->getCommandBuffer()->getUsedSize());
    EXPECT_EQ(idsOfAVisit(boxes), (std::vector<std::uint16_t>{85, 87, 86, 88, 84}));
    EXPECT_EQ(readCommandHeader(first).flag, 1);  // the box's vertex buffer may run in the pre-pass
    drawFrames(2);
}

TEST_F(PUParticle3DRenderTest, ParticlesOutsideTheCameraWriteNoRecords) {
    HandSystem* system = show(PUParticle3DQuadRender::create());
    system->add({5000, 24, 0}, 4, {1, 1, 1, 1});
    // The buffers are made even though nothing is visible, which is why the next visit, with the
    // check off, starts at 86 and not at 85.
    EXPECT_EQ(idsOfAVisit(system), (std::vector<std::uint16_t>{85, 87}));
    system->getRender()->setCheckAABBVisible(false);
    EXPECT_EQ(idsOfAVisit(system), (std::vector<std::uint16_t>{86, 88, 84}));
    drawFrames(2);
}

TEST_F(PUParticle3DRenderTest, PerpendicularBillboardsDrawBothFacesAndClonesShareTheStateBlock) {
    PUParticle3DQuadRender* quad = PUParticle3DQuadRender::create();
    // Neither renderer is given to a system, so the test holds its own references across the
    // frames and releases them at the end.
    quad->retain();
    quad->settings().origin = 7;
    quad->setType(5);
    EXPECT_FALSE(quad->isCullFace());
    auto* copy = static_cast<PUParticle3DQuadRender*>(quad->clone());
    ASSERT_NE(copy, nullptr);
    copy->retain();
    EXPECT_EQ(copy->getType(), 5);
    EXPECT_EQ(copy->settings().origin, 7);
    EXPECT_EQ(copy->getTexture(), nullptr);
    quad->setType(0);
    drawFrames(1);
    auto* twin = quad->getProxy();
    auto* copyTwin = copy->getProxy();
    // Type 0 was set on the source after cloning, and both twins must still point to one block.
    onRenderThread([&] {
        EXPECT_EQ(twin->stateBlock, copyTwin->stateBlock);
        EXPECT_TRUE(twin->stateBlock->cullFace);
    });
    quad->setType(4);
    // The blend function is set on the copy but read through the source's twin, which only works
    // if the block is shared.
    copy->setBlendFunc({GL_ONE, GL_ONE});
    drawFrames(1);
    onRenderThread([&] {
        EXPECT_FALSE(twin->stateBlock->cullFace);
        EXPECT_EQ(twin->stateBlock->blendFunc, (BlendFunc{GL_ONE, GL_ONE}));
    });
    copy->release();
    quad->release();
}

}  // namespace
}  // namespace engine::testing
