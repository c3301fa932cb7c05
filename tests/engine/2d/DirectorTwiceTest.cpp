// A director with its window and context is made, draws and is ended twice in one process: the
// second draws its own colour as the first did (the tests of one program share a process, and
// the engine's restart makes its director again).
#include <cstddef>
#include <functional>

#include "DirectorTwiceSupport.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Ref.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/ShaderCodeContainer.h"

namespace engine::testing {
namespace {

// Sets its flag when destroyed, and may hand on more work as it goes.
class Held : public Ref {
public:
    explicit Held(bool& destroyed) : destroyed_(destroyed) {}
    ~Held() override {
        destroyed_ = true;
        if (onDestroy) onDestroy();
    }
    std::function<void()> onDestroy;

private:
    bool& destroyed_;
};

// A render task holds the object until its completion releases it on the game thread.
void releaseAfterRenderTask(Ref* object) {
    ThreadTaskManager::getInstance()->postRenderTask(
        [] {}, [](void* argument) { static_cast<Ref*>(argument)->release(); }, object);
}

TEST(DirectorTwice, EachDirectorWithItsWindowDrawsItsOwnColour) {
    const Pixel colours[] = {kRed, kGreen};
    for (const Pixel& colour : colours) {
        SCOPED_TRACE(::testing::Message() << "colour " << int(colour.r) << "," << int(colour.g));
        OneWindow window;
        window.SetUp();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_EQ(window.drawLayerOf(colour), std::vector<Pixel>(3, colour));
        window.TearDown();
        EXPECT_FALSE(Director::hasInstance());
    }
}

// What the render thread's last tasks hand back to the game thread during the end is released
// by the end, also when that release hands on another round.
TEST(DirectorTwice, TheEndReleasesWhatTheRenderThreadsLastTasksHandBack) {
    bool firstGone = false;
    bool secondGone = false;
    OneWindow window;
    window.SetUp();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto* second = new Held(secondGone);
    auto* first = new Held(firstGone);
    first->onDestroy = [second] { releaseAfterRenderTask(second); };
    releaseAfterRenderTask(first);
    window.TearDown();
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
}

// A test-only record whose handler looks a program up as a draw does, then sets the flag the
// record points to.
constexpr std::uint16_t kProbeRecordId = 1023;
constexpr std::uint32_t kProbeRan = 4, kProbeSize = 12;

std::uint32_t runProbe(const std::uint8_t* record) {
    GLProgramCache::getInstance()->getGLProgram(program_key::kPositionTextureColor_noMVP);
    *readCommandField<bool*>(record, kProbeRan) = true;
    return kProbeSize;
}

void installProbe() { installCommandHandler(kProbeRecordId, &runProbe); }

// Records written after the last frame (a draw outside the frames, as the tests of twins write)
// run before the end empties the render thread's caches: run after it, they would fill them again
// with the ended context's objects, and the next director would draw nothing.
TEST(DirectorTwice, RecordsLeftAfterTheLastFrameRunBeforeTheEnd) {
    bool ran = false;
    {
        OneWindow window;
        window.SetUp();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        installCommandHandlersOnce(&installProbe);
        window.drawFrames(1);
        std::uint8_t* record =
            beginCommandRecord(*Director::getInstance()->getCommandBuffer(), kProbeSize, kProbeRecordId, 0);
        ASSERT_NE(record, nullptr);
        writeCommandField(record, kProbeRan, &ran);
        window.TearDown();
    }
    EXPECT_TRUE(ran);
    OneWindow next;
    next.SetUp();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(next.drawLayerOf(kGreen), std::vector<Pixel>(3, kGreen));
    next.TearDown();
}

// The cached shader codes (and their twins) go with the director that used them, also in a
// program without the script modules.
TEST(DirectorTwice, TheEndEmptiesTheShaderCodeCache) {
    OneWindow window;
    window.SetUp();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ShaderCodeContainer::addShaderCodesToCache("ended", "", "", "", "outColor.rgb *= 0.5;\n", nullptr);
    ASSERT_NE(ShaderCodeContainer::getShaderCodeFromCache("ended"), nullptr);
    window.TearDown();
    EXPECT_EQ(ShaderCodeContainer::getShaderCodeFromCache("ended"), nullptr);
}

// Each director drops the sprite frames no one holds when asked, also one made where the ended
// one was (a cache registers with every director it meets).
TEST(DirectorTwice, EachDirectorDropsTheUnusedSpriteFrames) {
    inTwoDirectorsInOneStorage([](OneWindow& window) {
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        cache->addEmptyFrameIfNotExist("unused", Size(4, 4));
        window.drawFrames(1);  // only the cache holds the frame now
        ASSERT_NE(cache->getSpriteFrameByName("unused"), nullptr);
        Director::getInstance()->requestRemoveUnused(1);
        window.drawFrames(1);
        EXPECT_EQ(cache->getSpriteFrameByName("unused"), nullptr);
    });
}

}  // namespace
}  // namespace engine::testing
