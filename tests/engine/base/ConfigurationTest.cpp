// Configuration: the driver probe with answers given by the test, and settings known by the
// hash of their key. The keys below but the light limit's are tokens with the hashes of the
// real keys (tools/find_hash_token.cpp found them).
#include <gtest/gtest.h>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Configuration.h"
#include "engine/base/ConfigurationProbe.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/support/FreshProcess.h"

namespace engine {
namespace {

using testing::inFreshProcess;

constexpr const char* kMaxDirectionalLightsKey = Configuration::kMaxDirectionalLightsKey;
constexpr const char* kMaxPointLightsKey = Configuration::kMaxPointLightsKey;
constexpr const char* kMaxSpotLightsKey = Configuration::kMaxSpotLightsKey;
constexpr const char* kMultisampleKey = "M1im4";           // 0xD1C4450A
constexpr const char* kAlwaysFalseKey = "f4d^R";           // 0x1A0EF05A
constexpr const char* kFlagAKey = "b[)]n";                 // 0xBFE9A3C4

// Answers the driver questions from its fields, so a test changes a field and calls gatherGPUInfo
// again to play another driver.
struct FakeProbe : ConfigurationProbe {
    std::string versionText = "2.1 Mesa";
    std::string extensionText;
    std::vector<int> formats;
    int errors = 0;
    // Hands out one error a call until the count is used up, then 0. A caller that reads errors
    // until it gets 0 therefore comes to an end.
    int takeError() override { return errors ? (--errors, 0x0500) : 0; }
    std::string vendor() override { return "test vendor"; }
    std::string renderer() override { return "test renderer"; }
    std::string version() override { return versionText; }
    std::string extensions() override { return extensionText; }
    int maxTextureSize() override { return 4096; }
    int maxCombinedTextureUnits() override { return 16; }
    int maxTextureImageUnits() override { return 8; }
    int compressedFormatCount() override { return static_cast<int>(formats.size()); }
    std::vector<int> compressedFormats(int) override { return formats; }
    bool hasInstancing() override { return false; }
    int desktopColorDepth() override { return 16; }
    int maxVaryingComponents() override { return varyingFloats; }
    int varyingFloats = 128;
};

TEST(ConfigurationVersion, GL3IsDecidedByTheVersionNumberNotItsText) {
    struct Case {
        const char* version;
        bool gl3;
    };
    // The limit lies between 3.2 and 3.3. \"10.0\" would lose against \"3.3\" as text, and text
    // behind the number is ignored; a string that does not begin with a number, or is empty, is
    // not GL3.
    for (const Case& c : {Case{"4.6", true}, Case{"10.0", true}, Case{"3.3", true}, Case{"3.2", false},
                          Case{"4.5 (Compatibility Profile) Mesa 22.3.6", true}, Case{"2.1 Mesa", false},
                          Case{"OpenGL ES 3.2", false}, Case{"", false}})
        EXPECT_EQ(Configuration::versionIsGL3(c.version), c.gl3) << c.version;
}

TEST(ConfigurationProbing, AnswersBecomeFlagsAndInfoKeys) {
    inFreshProcess([&] {
        Configuration* configuration = Configuration::getInstance();
        FakeProbe probe;
        probe.extensionText = "GL_EXT_texture_compression_s3tc GL_ARB_texture_float GL_ARB_pixel_buffer_object";
        probe.formats = {0x8D64, 0x9274};
        probe.errors = 2;  // reported, the probe goes on
        configuration->gatherGPUInfo(probe);
        EXPECT_TRUE(configuration->supportsS3TC());
        EXPECT_TRUE(configuration->supportsETC());
        EXPECT_FALSE(configuration->supportsETC2());  // one ETC2 entry is not enough
        EXPECT_FALSE(configuration->isGL3());
        EXPECT_TRUE(configuration->supportsTextureFloat());
        EXPECT_TRUE(configuration->supportsPBO());
        EXPECT_FALSE(configuration->supportsShaderTextureLod());
        // The probe answers a desktop colour depth of 16.
        EXPECT_FALSE(configuration->supports32bpp());
        EXPECT_TRUE(configuration->supportsNPOT());
        EXPECT_EQ(configuration->getMaxTextureSize(), 4096);
        EXPECT_EQ(configuration->getValue("gl.renderer").asString(), "test renderer");
        EXPECT_EQ(configuration->getValue("gl.supports_ETC2").asBool(), false);
        EXPECT_EQ(configuration->getValue("build_type").asString(), "RELEASE");

        // The second probe replaces the answers of the first. Both entries listed together turn
        // ETC2 on, and version 4.6 brings GL3 and the shader texture lookup with it, though the
        // extension text is unchanged.
        probe.formats = {0x9274, 0x9278};
        probe.versionText = "4.6";
        configuration->gatherGPUInfo(probe);
        EXPECT_TRUE(configuration->supportsETC2());
        EXPECT_TRUE(configuration->isGL3());
        EXPECT_TRUE(configuration->supportsShaderTextureLod());
    });
}

TEST(ConfigurationSettings, ALightLimitStoresAndRebuildsOnlyWhenItChanges) {
    inFreshProcess([&] {
        Configuration* configuration = Configuration::getInstance();
        int purges = 0;
        configuration->setPurgeNormalProgramsAction([&] { ++purges; });
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        // The queue and the version belong to objects shared by the process, so the checks compare
        // with the values found here and not with 0.
        const std::size_t before = manager->renderTaskQueue().pendingCount();
        const std::uint32_t version = configuration->getLightLimitsVersion();

        configuration->setConfigInfo(kMaxDirectionalLightsKey, 1);  // the current value
        EXPECT_FALSE(configuration->hasValue(kMaxDirectionalLightsKey));
        EXPECT_EQ(manager->renderTaskQueue().pendingCount(), before);
        EXPECT_EQ(configuration->getLightLimitsVersion(), version);

        configuration->setConfigInfo(kMaxDirectionalLightsKey, 3);
        EXPECT_EQ(configuration->getLightLimitsVersion(), version + 1) << "the scenes gather their lights again";
        EXPECT_EQ(configuration->getMaxDirectionalLightInShader(), 3);
        EXPECT_EQ(configuration->getValue(kMaxDirectionalLightsKey).asInt(), 3);
        // The purge is not run by the setter but queued as a render task. It runs once the queue
        // has been swapped and its tasks executed, as the render thread would do it.
        EXPECT_EQ(manager->renderTaskQueue().pendingCount(), before + 1);
        manager->swapRenderTasks();
        manager->runRenderTasks();
        EXPECT_EQ(purges, 1);
        // The action holds a reference to the local counter, and the configuration outlives this
        // scope, so it is taken out again.
        configuration->setPurgeNormalProgramsAction({});
    });
}

// Point and spot lights share the varyings the driver gives a lit shader: with 128 floats, five
// for the texture coordinate and normal and three a light, 41 of them together.
TEST(ConfigurationSettings, PointAndSpotLightLimitsAreHeldWithinTheDriversBoundTogether) {
    struct Case {
        int varyingFloats, point, spot;  // asked for, the point limit first
        int usedPoint, usedSpot;
    };
    // The bound is (floats - 5) / 3, rounded down: 128 gives 41 and 64 gives 19. Point lights are
    // served first, so 30 of them leave 11 for the 20 spot lights asked for, and 60 leave none.
    // With 4 floats not even the first five fit, which gives 0 lights. An answer of 0 floats sets
    // no bound: 60 and 60 stay as asked.
    for (const Case& c : {Case{128, 42, 0, 41, 0}, Case{128, 41, 0, 41, 0}, Case{128, 30, 20, 30, 11},
                          Case{128, 60, 5, 41, 0}, Case{64, 30, 0, 19, 0}, Case{4, 3, 2, 0, 0},
                          Case{0, 60, 60, 60, 60}}) {
        SCOPED_TRACE(::testing::Message() << c.varyingFloats << " " << c.point << " " << c.spot);
        // A process for each case, because the limits stay in the configuration and the spot limit
        // depends on the point limit set before it.
        inFreshProcess([&] {
            Configuration* configuration = Configuration::getInstance();
            FakeProbe probe;
            probe.varyingFloats = c.varyingFloats;
            configuration->gatherGPUInfo(probe);
            // The probe has to be gathered before this, since the limits are cut to the bound as
            // they are set.
            configuration->setConfigInfo(kMaxPointLightsKey, c.point);
            configuration->setConfigInfo(kMaxSpotLightsKey, c.spot);
            EXPECT_EQ(configuration->getMaxPointLightInShader(), c.usedPoint);
            EXPECT_EQ(configuration->getMaxSpotLightInShader(), c.usedSpot);
            if (c.usedPoint) {
                // What is stored is the limit in use, not the number asked for: 42 reads back as
                // 41.
                EXPECT_EQ(configuration->getValue(kMaxPointLightsKey).asInt(), c.usedPoint);
            }
        });
    }
}

TEST(ConfigurationSettings, KeysKnownByHashReachTheirSettings) {
    inFreshProcess([&] {
        Configuration* configuration = Configuration::getInstance();
        // This key has both effects: the setting changes and the value can be read back under the
        // key.
        configuration->setConfigInfo(kFlagAKey, true);
        EXPECT_TRUE(configuration->getFlagA());
        EXPECT_TRUE(configuration->getValue(kFlagAKey).asBool());

        configuration->setConfigInfo("gl.supports_S3TC", true);
        EXPECT_TRUE(configuration->supportsS3TC());
        // This key sets the flag alone; no value is stored under it.
        EXPECT_FALSE(configuration->hasValue("gl.supports_S3TC"));

        // Whatever is written under this key, here true, it reads back as false.
        configuration->setValue(kAlwaysFalseKey, true);
        EXPECT_FALSE(configuration->getValue(kAlwaysFalseKey).asBool());

        configuration->setConfigInfo("some.other.key", "text");
        EXPECT_EQ(configuration->getValue("some.other.key").asString(), "text");
    });
}

TEST(ConfigurationSettings, SwitchingMultisampleOffWritesItsRecord) {
    inFreshProcess([&] {
        Configuration* configuration = Configuration::getInstance();
        ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
        configuration->setConfigInfo(kMultisampleKey, true);
        EXPECT_TRUE(configuration->isMultisampleEnabled());
        // Taken after multisampling was switched on, so the 4 bytes found below belong to
        // switching it off alone.
        const std::uint32_t used = buffer->getUsedSize();
        configuration->setConfigInfo(kMultisampleKey, false);
        EXPECT_FALSE(configuration->isMultisampleEnabled());
        ASSERT_EQ(buffer->getUsedSize(), used + 4);
    });
}

TEST(ConfigurationSettings, VaoIsEnabledOnlyWithGL3AndTheExtension) {
    inFreshProcess([&] {
        Configuration* configuration = Configuration::getInstance();
        FakeProbe probe;
        probe.versionText = "4.5";
        configuration->gatherGPUInfo(probe);
        configuration->setConfigInfo("gl.supports_vao", true);
        // Version 4.5 is enough for GL3, so the refusal comes from the missing extension.
        EXPECT_FALSE(configuration->supportsVAO());
        probe.extensionText = "GL_ARB_vertex_array_object";
        configuration->gatherGPUInfo(probe);
        // The request is checked against the answers gathered last. The one refused above is made
        // again after the new probe.
        configuration->setConfigInfo("gl.supports_vao", true);
        EXPECT_TRUE(configuration->supportsVAO());
    });
}

}  // namespace
}  // namespace engine
