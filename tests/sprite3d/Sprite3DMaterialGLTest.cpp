// Material records of loaded meshes: textures by usage, the power-of-two rule for repeat
// wrapping, shared textures that keep it, normal maps and specular values.
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/renderer/Texture2D.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Both axes get the same wrap mode, so the tests below can expect equal wrapS and wrapT values.
TextureData textureRecord(const std::string& name, int usage, unsigned wrap) {
    TextureData record;
    record.filename = test3d::tempFolder() + name;
    record.type = usage;
    record.wrapS = record.wrapT = wrap;
    return record;
}

// Gives the tests two meshes that belong to different sprites, so that a material can be applied
// to one and compared with the other.
class Sprite3DMaterialTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        // Two boneless records are not merged into the sprite, so each becomes a child with one
        // mesh. That is why the meshes are collected through the tree and must number two.
        sprite_ = load(writeModel("material.c3t", {nodeJsonList({nodeJson("a", {"a"}), nodeJson("b", {"a"})}),
                                                   materialJson("")}));
        ASSERT_NE(sprite_, nullptr);
        Sprite3D::getMeshArrayByName(sprite_, "", meshes_, false);
        ASSERT_EQ(meshes_.size(), 2u);
    }
    // The parameters live with the texture's proxy on the render thread. A frame is run first so
    // that changes posted by setupMaterialData have arrived. The lambda fills a local variable by
    // reference, which relies on onRenderThread returning only after the lambda has run.
    TexParams paramsOf(Texture2D* texture) {
        runFrameAndWait();
        TexParams params;
        onRenderThread([&] { params = texture->getProxy()->getTexParameters(); });
        return params;
    }

    Sprite3D* sprite_ = nullptr;
    std::vector<Mesh*> meshes_;
};

TEST_F(Sprite3DMaterialTest, ARepeatTextureThatIsNoPowerOfTwoEndsClampedWithOneReport) {
    // 256 is a power of two and 300 is not, so one unsuitable side is enough to refuse repeat
    // wrapping on both axes. OpenGL ES 2 allows only clamping for such textures.
    writeSolidPng("wide.png", 300, 256, 1, 2, 3);
    MaterialData material;
    material.textures.push_back(textureRecord("wide.png", kTextureDiffuse, GL_REPEAT));
    CapturedErrors errors;
    Sprite3D::setupMaterialData(meshes_[0], &material);
    Texture2D* texture = meshes_[0]->getDiffuseTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(errors.count("Diffuse texture not have POT texture"), 1) << errors.joined();
    const TexParams params = paramsOf(texture);
    EXPECT_EQ(params.wrapS, GLenum(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(params.wrapT, GLenum(GL_CLAMP_TO_EDGE));
    // The flag stays off because the requested repeat mode was not kept; the next test shows it on
    // after a repeat that was.
    EXPECT_FALSE(texture->isWrapParamsFixed());
}

TEST_F(Sprite3DMaterialTest, ASharedTextureKeepsTheRepeatWrappingTheFirstMaterialGaveIt) {
    writeSolidPng("tile.png", 4, 4, 1, 2, 3);
    MaterialData repeat, clamp;
    repeat.textures.push_back(textureRecord("tile.png", kTextureDiffuse, GL_REPEAT));
    // Both records name the same file and differ only in wrapping. Since the texture object is
    // shared, obeying the second record would also change how the first mesh is drawn.
    clamp.textures.push_back(textureRecord("tile.png", kTextureDiffuse, GL_CLAMP_TO_EDGE));
    Sprite3D::setupMaterialData(meshes_[0], &repeat);
    Sprite3D::setupMaterialData(meshes_[1], &clamp);
    Texture2D* texture = meshes_[1]->getDiffuseTexture();
    // Stops the test if the meshes have separate textures, as the checks below would then say
    // nothing about sharing.
    ASSERT_EQ(texture, meshes_[0]->getDiffuseTexture());
    EXPECT_TRUE(texture->isWrapParamsFixed());
    const TexParams params = paramsOf(texture);
    EXPECT_EQ(params.wrapS, GLenum(GL_REPEAT));
    EXPECT_EQ(params.wrapT, GLenum(GL_REPEAT));
    EXPECT_EQ(params.minFilter, GLenum(GL_LINEAR));
}

TEST_F(Sprite3DMaterialTest, BumpBeatsNormalAndSpecularValuesComeFromTheRecord) {
    writeSolidPng("normal.png", 4, 4, 1, 2, 3);
    writeSolidPng("bump.png", 4, 4, 4, 5, 6);
    writeSolidPng("shine.png", 4, 4, 7, 8, 9);
    MaterialData material;
    // The normal map comes before the bump map, and both go to the normal usage, where the bump
    // map ends up. The file "unused.png" is never written: a transparency record only marks the
    // mesh as having a transparent texture, and the check for "Can not load" at the end shows that
    // no load is reported as failed.
    material.textures = {textureRecord("normal.png", kTextureNormal, GL_CLAMP_TO_EDGE),
                         textureRecord("bump.png", kTextureBump, GL_CLAMP_TO_EDGE),
                         textureRecord("shine.png", kTextureSpecular, GL_CLAMP_TO_EDGE),
                         textureRecord("unused.png", kTextureTransparency, GL_CLAMP_TO_EDGE)};
    // The mesh gets 0.5 + 1 = 1.5, while the shininess of 16 is taken unchanged. These values are
    // exact in a float, so comparing with == is sound.
    material.specularFactor = 0.5f;
    material.shininess = 16;
    CapturedErrors errors;
    Sprite3D::setupMaterialData(meshes_[0], &material);
    Mesh* mesh = meshes_[0];
    ASSERT_NE(mesh->getTexture(kTextureNormal), nullptr);
    EXPECT_NE(mesh->getTexture(kTextureNormal)->getPath().find("bump.png"), std::string::npos);
    EXPECT_EQ(mesh->getTexture(kTextureBump), nullptr) << "stored under the normal usage";
    ASSERT_NE(mesh->getMaterialObj(), nullptr);
    EXPECT_EQ(mesh->getSpecularIntensity(), 1.5f) << "the specular factor plus one";
    EXPECT_EQ(mesh->getSpecularPower(), 16.0f);
    EXPECT_NE(mesh->getTexture(Mesh::kUsageSpecular), nullptr);
    EXPECT_TRUE(mesh->hasTransparentTexture());
    EXPECT_FALSE(errors.contains("Can not load")) << errors.joined();
}

TEST_F(Sprite3DMaterialTest, NormalAndSpecularFilesThatDoNotLoadAreReportedAndSkipped) {
    MaterialData material;
    // Neither file is written, so both loads fail. Each failure is reported once and leaves its
    // slot empty, but does not stop the rest of the record from being applied.
    material.textures = {textureRecord("no-bump.png", kTextureBump, GL_CLAMP_TO_EDGE),
                         textureRecord("no-shine.png", kTextureSpecular, GL_CLAMP_TO_EDGE)};
    material.shininess = 8;
    CapturedErrors errors;
    Sprite3D::setupMaterialData(meshes_[0], &material);
    EXPECT_EQ(errors.count("Can not load bump tex"), 1) << errors.joined();
    EXPECT_EQ(errors.count("Can not load specular tex"), 1) << errors.joined();
    EXPECT_EQ(meshes_[0]->getTexture(kTextureNormal), nullptr);
    EXPECT_EQ(meshes_[0]->getTexture(Mesh::kUsageSpecular), nullptr);
    EXPECT_EQ(meshes_[0]->getSpecularPower(), 8.0f) << "the values are still taken";
    EXPECT_FALSE(meshes_[0]->hasTransparentTexture());
}

}  // namespace
}  // namespace engine::testing
