#pragma once
// A game-thread fixture for the effect resources: a temporary effect resource folder with a
// plain render style, files written into it, and gfx text parsed straight into a resource.
#include "effects/Effect.h"
#include "effects/Effect3D.h"
#include "effects/EffectRes.h"
#include "effects/EffectShaderCache.h"
#include "effects/ResMgr.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "files/FileUtils.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"
#include "utils/TextTokenReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace Eff3D::testing {

// Releases a resource made by a test.
struct ResRelease {
    void operator()(engine::SimpleRef* res) const { res->release(); }
};
using EffectPtr = std::unique_ptr<CEffectRes, ResRelease>;

class EffectResTest : public engine::testing::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        root = folder.path() + "/";
        std::filesystem::create_directories(root + "rs");
        write("rs/plain", "2 0 5 2 0 0 0");
        EffectShaderCache::getInstance()->setEffect3DResPath(root.c_str());
    }
    void TearDown() override {
        // The director's end destroys the scene first: its effects still use the resources.
        GLTestFixture::TearDown();
        CResMgr::GetInstance()->Clear();
    }

    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(root + name).parent_path());
        std::ofstream(root + name, std::ios::binary) << bytes;
    }
    // A small PNG made with ImageMagick.
    void writePng(const std::string& name) const {
        std::filesystem::create_directories(std::filesystem::path(root + name).parent_path());
        const std::string command = "convert -size 4x4 xc:'rgba(255,0,0,0.5)' 'png32:" + root + name + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    EffectPtr parse(const std::string& text, bool async = false, int* result = nullptr, bool reversed = false) const {
        EffectPtr res(new CEffectRes("test.gfx", reversed, root));
        engine::CTextTokenReader reader(text);
        const int r = res->Load(reader, async);
        res->SetLoadDone(true);  // as the cache does after a load
        if (result) *result = r;
        return res;
    }

    // A frame as the program runs it: the director's loop, then the file layer's main-thread
    // functions (the texture decodes complete there).
    void runGameFrame() {
        runFrame();
        engine::FileUtils::getInstance()->runMainThreadFunctions();
    }
    bool pumpUntil(const std::function<bool()>& done) {
        return engine::testing::stepUntil([&] { runGameFrame(); }, done);
    }

    engine::platform::test::TempFolder folder;
    std::string root;
};

// Effects in a running scene: the scene-graph and render-group handlers, a scene run by the
// director, and gfx files written into the resource folder and loaded at once.
class EffectSceneTest : public EffectResTest {
protected:
    void SetUp() override {
        engine::addSceneGraphCommandHandlers();
        engine::Renderer::getInstance();
        engine::installRenderQueues();
        EffectResTest::SetUp();
        writePng("t.png");
        scene = engine::Scene::create();
        director()->runWithScene(scene->asDirectorScene(), true);
        SetGlobalEffectLevel(4);
    }
    void TearDown() override {
        SetGlobalEffectLevel(4);
        EffectResTest::TearDown();
    }
    Effect3D* load(const std::string& name, const std::vector<gfx_fixtures::EmitterRecord>& emitters,
                   const std::string& header) {
        write(name, gfx_fixtures::gfxText(7, header, emitters));
        return Effect3D::createWithFile(root + name, false, false);
    }

    engine::Scene* scene = nullptr;
};

}  // namespace Eff3D::testing
