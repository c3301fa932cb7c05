#pragma once
// A GL test over a temporary folder that is the Effect3D resource path, with the check shared by
// the caches' failed loads.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "effects/EffectShaderCache.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {

class ResFolderTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        root = folder.path();
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath((root + "/").c_str());
    }
    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(full(name)).parent_path());
        std::ofstream(full(name)) << text;
    }
    std::string full(const std::string& name) const { return root + "/" + name; }

    struct LoadFailure {
        const char* name;
        const char* message;
    };
    // Each load answers null with one report naming the file, and leaves nothing cached.
    template <class Load, class Find>
    void expectFailedLoads(std::initializer_list<LoadFailure> cases, Load load, Find find) const {
        for (const LoadFailure& c : cases) {
            CapturedErrors errors;
            EXPECT_EQ(load(c.name), nullptr) << c.name;
            EXPECT_EQ(errors.count(c.message), 1) << errors.joined();
            EXPECT_TRUE(errors.contains(full(c.name))) << errors.joined();
            EXPECT_EQ(find(c.name), nullptr) << c.name;
        }
    }

    platform::test::TempFolder folder;
    std::string root;
};

}  // namespace engine::testing
