#pragma once
// Particle and material scripts written into a temporary folder and loaded into systems, with
// the billboard renderer made as a RecordingRender that notes the texture it was asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/2d/Scene.h"
#include "particles3d/PUMaterialCache.h"
#include "particles3d/PURendererTranslator.h"
#include "particles3d/PUParticleSystem3D.h"
#include "particles3d/PUScriptCompiler.h"
#include "particles3d/PUTexturePaths.h"
#include "tests/particles3d/RecordingRender.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {

class PUSystemTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        purge();
        PURendererTranslator::setCreator("Billboard", [this](const PURendererRequest& request) {
            requestedTextures.push_back(request.texturePath);
            return RecordingRender::create();
        });
        PURendererTranslator::setCreator("Entity", [this](const PURendererRequest& request) {
            requestedModels.push_back(request.modelPath);
            return RecordingRender::create();
        });
        scene = Scene::create();
    }
    void TearDown() override {
        restoreRendererCreators({"Billboard", "Entity"});
        purge();
        PUTexturePaths::setTextureFolder("");
        GLTestFixture::TearDown();
    }
    static void purge() {
        PUScriptCompiler::getInstance()->purge();
        PUMaterialCache::getInstance()->purge();
    }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder.path() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A system from script text, with an empty material file beside it.
    PUParticleSystem3D* load(const std::string& script, const std::string& name = "fx.pu") {
        const std::string material = write("fx.material", "");
        PUParticleSystem3D* system = PUParticleSystem3D::create();
        EXPECT_TRUE(system->initWithFilePathAndMaterialPath(write(name, script), material));
        return system;
    }
    // One frame as the director runs it: the update of every system in the tree, then a visit.
    static void step(PUParticleSystem3D* system, float dt) {
        updateTree(system, dt);
        system->visit(Mat4(), 1);
    }
    static void updateTree(Node* node, float dt) {
        // Copied: a finishing system may leave its parent.
        const std::vector<Node*> children = node->getChildren();
        if (auto* system = dynamic_cast<PUParticleSystem3D*>(node)) system->update(dt);
        for (Node* child : children) updateTree(child, dt);
    }
    static RecordingRender* recorder(ParticleSystem3D* system) {
        return static_cast<RecordingRender*>(system->getRender());
    }
    static PUParticleSystem3D* technique(PUParticleSystem3D* system, std::size_t i = 0) {
        return static_cast<PUParticleSystem3D*>(system->getChildren().at(i));
    }

    platform::test::TempFolder folder;
    Scene* scene = nullptr;
    std::vector<std::string> requestedTextures;
    std::vector<std::string> requestedModels;
};

}  // namespace engine::testing
