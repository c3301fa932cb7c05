// Record 137: the particle-script caches empty on the game thread, after the render thread has
// run the frame that carried the record, and later systems read their files again.
#include "particles3d/PUCommands.h"

#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "tests/particles3d/PUSystemFixture.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

TEST_F(PUSystemTest, ACachePurgeRecordEmptiesTheCachesOnTheGameThreadAfterItsFrame) {
    installPURenderCommands();
    runFrameAndWait();
    const std::string material = write("m.material", "material A\n{\n    technique\n    {\n    }\n}\n");
    const std::string script = write("a.pu", "system s\n{\n}\n");
    PUParticleSystem3D* first = PUParticleSystem3D::create();
    ASSERT_TRUE(first->initWithFilePathAndMaterialPath(script, material));
    ASSERT_EQ(PUMaterialCache::getInstance()->materialCount(), 1u);
    ASSERT_EQ(PUScriptCompiler::getInstance()->cachedFileCount(), 2u);

    writePUCachePurge(*director()->getCommandBuffer());
    EXPECT_EQ(PUMaterialCache::getInstance()->materialCount(), 1u) << "nothing before the frame runs";
    ASSERT_TRUE(stepUntil([this] { runFrameAndWait(); },
                          [] { return PUMaterialCache::getInstance()->materialCount() == 0; }));
    EXPECT_EQ(PUScriptCompiler::getInstance()->cachedFileCount(), 0u);

    PUParticleSystem3D* second = PUParticleSystem3D::create();
    ASSERT_TRUE(second->initWithFilePathAndMaterialPath(script, material));
    EXPECT_EQ(PUMaterialCache::getInstance()->materialCount(), 1u) << "translated again";
}

}  // namespace
}  // namespace engine::testing
