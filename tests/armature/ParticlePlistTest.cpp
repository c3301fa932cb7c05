// Telling particle descriptions from sprite sheets by the plist's top dictionary.
#include <gtest/gtest.h>

#include <fstream>

#include "armature/GlobalFunc.h"
#include "tests/platform/TempFolder.h"

namespace {

class ParticlePlistTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder.path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    std::string plist(const std::string& name, const std::string& dict) {
        return write(name, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + dict + "</dict></plist>");
    }
    engine::platform::test::TempFolder folder;
};

TEST_F(ParticlePlistTest, OnlyAChildOfTheFirstDictionaryNamingMaxParticlesCounts) {
    EXPECT_TRUE(GlobalFunc::IsParticlePlist(
        plist("fire.plist", "<key>angle</key><real>1</real><key>maxParticles</key><real>9</real>")));
    EXPECT_FALSE(GlobalFunc::IsParticlePlist(
        plist("sheet.plist", "<key>frames</key><dict><key>maxParticles</key><real>1</real></dict>")));
    EXPECT_FALSE(GlobalFunc::IsParticlePlist(write("broken.plist", "<plist><dict><key>maxParticles</key>")));
    EXPECT_FALSE(GlobalFunc::IsParticlePlist(write("other.xml", "<root><dict><key>maxParticles</key></dict></root>")));
    EXPECT_FALSE(GlobalFunc::IsParticlePlist(folder.path() + "/missing.plist"));
}

}  // namespace
