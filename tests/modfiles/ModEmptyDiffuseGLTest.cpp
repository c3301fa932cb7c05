// Meshes a model left without a diffuse texture take the one of their pee material, on a model
// loaded into a 3D sprite.
#include "effects/EffectShaderCache.h"
#include "engine/2d/DefaultExtTexture.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "modfiles/ModCache.h"
#include "modfiles/PeeManager.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"

#include <fstream>

namespace engine::testing {
namespace {

using mod_fixtures::k;
namespace pee = pee_keys;

// Points the effect resource folder at the temporary folder, so the bare file names in the mod
// resolve to the images written there.
class ModEmptyDiffuse : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath((test3d::tempFolder() + "/").c_str());
    }
    // Both caches outlive a test, so they are emptied before the base fixture takes down what
    // their entries may use.
    void TearDown() override {
        ModManager::getInstance()->clear();
        PeeManager::getInstance()->clear();
        Sprite3DTest::TearDown();
    }
    // Texture parameters are read from the proxy on the render thread, after one frame has carried
    // the latest changes over to it.
    TexParams paramsOf(Texture2D* texture) {
        runFrameAndWait();
        TexParams params;
        onRenderThread([&] { params = texture->getProxy()->getTexParameters(); });
        return params;
    }
};

TEST_F(ModEmptyDiffuse, MeshesWithoutDiffuseTakeTheirPeeTexture) {
    writeSolidPng("fill.png", 4, 4, 10, 20, 30);
    writeSolidPng("own.png", 4, 4, 1, 2, 3);
    const std::string tex = k(pee::kTexture), wrap = k(pee::kWrap);
    // a: a texture that repeats; b: a texture that does not load; c: none; d: the mesh has its own.
    const std::string path = test3d::tempFolder() + "/fill.mod";
    // Version 7 with one section, which holds four materials in version 8. The number after each
    // name is its key count: a has 2 (texture and wrap 0), b has 1, c has 0 and d has 2 (texture
    // and wrap 1).
    std::ofstream(path) << "7 1" + k(mod_keys::kPee) + "8 4 a 2" + tex + "fill.png" + wrap + "0 b 1" + tex +
                               "missing.png c 0 d 2" + tex + "fill.png" + wrap + "1";
    CModReader* mod = ModManager::getInstance()->LoadModWithPkgPath(path);
    ASSERT_NE(mod, nullptr);
    // One single-mesh sprite per node name: a mesh takes its node's name.
    Sprite3D* sprites[4];
    Mesh* meshes[4];
    for (int i = 0; i < 4; ++i) {
        // Gives the names "a" to "d", which must match the material names in the mod for a mesh to
        // find its entry.
        const std::string name(1, char('a' + i));
        sprites[i] = load(writeModel("fill_" + name + ".c3t", {nodeJsonList({nodeJson(name, {"a"})}), materialJson("")}));
        ASSERT_NE(sprites[i], nullptr) << name;
        meshes[i] = sprites[i]->getMeshByName(name);
        ASSERT_NE(meshes[i], nullptr) << name;
        // A precondition of the test: the models bring no diffuse texture, so whatever is found
        // later came from the mod or from the line that sets it for d.
        ASSERT_EQ(meshes[i]->getTexture(Mesh::kUsageDiffuse), nullptr) << name;
    }
    Texture2D* own = GlobalFunc::LoadTextureWithDefaultExt(test3d::tempFolder() + "/own.png");
    ASSERT_NE(own, nullptr);
    // Only d gets a texture beforehand. Its material also offers fill.png, which must not replace
    // it.
    meshes[3]->setTexture(own, Mesh::kUsageDiffuse, true, true);

    // Switched on so that both halves of the rule show: the fill texture must load without
    // premultiplied alpha, and the setting must still be on afterwards.
    Configuration::getInstance()->setImageNeedPremultipliedAlpha(true);
    CapturedErrors errors;
    for (Sprite3D* sprite : sprites) mod->resetModelEmptyTexFromPee(sprite);
    EXPECT_TRUE(Configuration::getInstance()->isImageNeedPremultipliedAlpha()) << "the setting is restored";

    Texture2D* filled = meshes[0]->getTexture(Mesh::kUsageDiffuse);
    ASSERT_NE(filled, nullptr);
    EXPECT_FALSE(filled->hasPremultipliedAlpha()) << "loaded with straight alpha";
    EXPECT_TRUE(filled->isWrapParamsFixed());
    const TexParams params = paramsOf(filled);
    // Wrap 0 in the material of a comes out as repeat on both axes.
    EXPECT_EQ(params.wrapS, GLenum(GL_REPEAT));
    EXPECT_EQ(params.wrapT, GLenum(GL_REPEAT));
    EXPECT_EQ(params.minFilter, GLenum(GL_LINEAR));

    EXPECT_EQ(meshes[1]->getTexture(Mesh::kUsageDiffuse), nullptr);
    ASSERT_NE(meshes[1]->getMaterialObj(), nullptr) << "a material to draw without a texture";
    // With no texture to show, b gets a material that ignores the model texture and has all four
    // colour channels at 0.
    EXPECT_EQ(meshes[1]->getMaterialObj()->getParams().albedoUseModelTex, 0);
    const Rgba8 albedo = meshes[1]->getMaterialObj()->getParams().albedoColor;
    EXPECT_EQ(albedo, (Rgba8{0, 0, 0, 0}));

    EXPECT_EQ(meshes[2]->getTexture(Mesh::kUsageDiffuse), nullptr);
    // Exactly one report, although b and c both end up without a texture.
    EXPECT_EQ(errors.count("not find diffuse texture in effect3d and mesh!"), 1) << errors.joined();
    EXPECT_EQ(meshes[3]->getTexture(Mesh::kUsageDiffuse), own) << "a mesh's own texture stays";
}

}  // namespace
}  // namespace engine::testing
