// Materials that ask for the depth-sorted (3D) queue: a shader sprite's children are visited
// depth-sorted, an advance sprite's stay in the 2D queue.
#include "engine/2d/Node.h"
#include "spritex/AdvanceSprite.h"
#include "spritex/ShaderSprite.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

class FlagProbe : public Node {
public:
    using Node::visit;
    void visit(const Mat4&, std::uint32_t flags) override { seen = flags; }
    std::uint32_t seen = 0;
};

class AdvanceSpriteVisit : public GLTestFixture {};

TEST_F(AdvanceSpriteVisit, Force3DMaterialsLeaveAdvanceSpritesIn2D) {
    ShaderSprite* shader = ShaderSprite::createEmpty();
    AdvanceSprite* advance = AdvanceSprite::create();
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(advance, nullptr);
    for (ShaderSprite* sprite : {shader, static_cast<ShaderSprite*>(advance)}) {
        sprite->getOrCreateMaterialObj()->setForce3DQueue(true);
        auto* probe = new FlagProbe();
        probe->autorelease();
        sprite->addChild(probe, 0, 0);
        sprite->visit(Mat4::identity(), 0);
        const bool depthSorted = (probe->seen & visit_flag::kDepthSorted) != 0;
        EXPECT_EQ(depthSorted, sprite == shader);
    }
}

}  // namespace
}  // namespace engine::testing
