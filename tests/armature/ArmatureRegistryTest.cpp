// A decoded armature file registered under its path: records by name with what the file
// registered, a replaced record released, and the listed sheets that exist and are not
// particle systems loaded for the file.
#include <fstream>
#include <string>

#include "armature/ArmatureDataManager.h"
#include "armature/C2BReader.h"
#include "engine/2d/SpriteFrameCache.h"
#include "tests/armature/C2BFixtures.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/GLTestFixture.h"

namespace armature::test {
namespace {

class ArmatureRegistryTest : public engine::testing::GLTestFixture {
protected:
    void TearDown() override {
        ArmatureDataManager::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        GLTestFixture::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder_.path() + "/" + name, std::ios::binary) << text;
    }
    DataReadContext decodeSample() {
        const Bytes file = sampleFile();
        engine::BundleReader reader;
        reader.init(file.data(), file.size());
        DataReadContext context;
        context.filePath = folder_.path() + "/hero.c2b";
        context.baseFolder = DataReadContext::baseFolderOf(context.filePath);
        decodeC2B(reader, context);
        return context;
    }
    ArmatureDataManager* manager() { return ArmatureDataManager::getInstance(); }

    engine::platform::test::TempFolder folder_;
};

TEST_F(ArmatureRegistryTest, RecordsAndSheetsGoUnderTheFilePath) {
    write("hero.plist", "<plist><dict><key>frames</key><dict/></dict></plist>");
    write("noext.plist", "<plist><dict><key>maxParticles</key><integer>9</integer></dict></plist>");
    DataReadContext context = decodeSample();
    ArmatureData* hero = context.armatures.at(0).get();
    manager()->registerDecoded(context);

    EXPECT_EQ(manager()->getArmatureData("hero"), hero);
    ASSERT_NE(manager()->getAnimationData("hero"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("hero")->movementNames.size(), 3u);
    ASSERT_NE(manager()->getTextureData("arm"), nullptr);
    EXPECT_EQ(manager()->getTextureData("arm")->width, 10.0f);
    EXPECT_EQ(manager()->getArmatureData("arm"), nullptr);
    EXPECT_EQ(hero->getReferenceCount(), 1) << "the registry holds the only reference";

    const ArmatureFileInfo* info = manager()->getFileInfo(context.filePath);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->armatures, (std::vector<std::string>{"hero"}));
    EXPECT_EQ(info->animations, (std::vector<std::string>{"hero"}));
    EXPECT_EQ(info->textures, (std::vector<std::string>{"arm"}));
    EXPECT_EQ(info->plistPaths, (std::vector<std::string>{folder_.path() + "/hero.plist"}))
        << "the missing extra.v2.plist and the particle plist noext.plist are skipped";
    EXPECT_TRUE(context.sheetQueue.empty());
}

TEST_F(ArmatureRegistryTest, ASecondRecordOfANameReleasesTheFirst) {
    DataPtr<ArmatureData> first = makeData<ArmatureData>();
    manager()->addArmatureData("a", first.get(), "one.c2b");
    EXPECT_EQ(first->getReferenceCount(), 2);
    DataPtr<ArmatureData> second = makeData<ArmatureData>();
    manager()->addArmatureData("a", second.get(), "two.c2b");
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(manager()->getArmatureData("a"), second.get());
    EXPECT_EQ(manager()->getFileInfo("one.c2b")->armatures, (std::vector<std::string>{"a"}));
    EXPECT_EQ(manager()->getFileInfo("two.c2b")->armatures, (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace armature::test
