// "renderer" objects into renderers: the texture folder or the script's own, models named by
// "mesh_name", the material's depth and blend, premultiplied textures and "useOldTex", and the
// render queue group.
#include "particles3d/PURendererTranslator.h"

#include <cstdlib>

#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "particles3d/PUMaterial.h"
#include "tests/particles3d/PUSystemFixture.h"

namespace engine::testing {
namespace {

// Both depth settings are the reverse of what a renderer without a material reports (test on,
// write off), so a test that reads test off and write on knows the values came from here.
constexpr const char* kMaterial = R"(
material Spark
{
    technique
    {
        pass
        {
            depth_check off
            depth_write on
            scene_blend alpha_blend
            texture_unit
            {
                texture spark.png
            }
        }
    }
}
)";

// The renderer argument brings its own braces and may span lines. A material name other than Spark
// is absent from kMaterial, which gives the system no material to take settings from.
std::string script(const std::string& renderer, const std::string& material = "Spark") {
    return "system s\n{\n    material " + material + "\n    renderer " + renderer + "\n}\n";
}

class PURendererTranslatorTest : public PUSystemTest {
protected:
    // The old-texture switch is set before the init call because the renderer is created during
    // that call. The name may contain folders, while fx.material goes to the root of the temporary
    // folder. A failed load is recorded but the system is still returned.
    PUParticleSystem3D* loadIn(const std::string& name, const std::string& text, bool useOldTex = false) {
        PUParticleSystem3D* system = PUParticleSystem3D::create();
        system->setUseOldTexture(useOldTex);
        EXPECT_TRUE(system->initWithFilePathAndMaterialPath(write(name, text), write("fx.material", kMaterial)));
        return system;
    }
};

TEST_F(PURendererTranslatorTest, TheTextureComesFromTheTextureFolderOrTheScriptsFolder) {
    PUParticleSystem3D* system = loadIn("effects/fire/a.pu", script("Billboard { }"));
    ASSERT_NE(system->getRender(), nullptr);
    // The folder is shared static state, so the first load has to come before this line to see it
    // unset. TearDown clears it again.
    PUTexturePaths::setTextureFolder("tex");
    loadIn("effects/fire/b.pu", script("Billboard { }"));
    loadIn("effects/fire/c.pu", script("Billboard { }", "NoSuchMaterial"));
    // One request per load, in load order. The first path follows the script's folder, not the
    // root where fx.material lies. The last is empty although a texture folder is set, since
    // without a material there is no file name to append.
    EXPECT_EQ(requestedTextures,
              (std::vector<std::string>{folder.path() + "/effects/fire/spark.png", "tex/spark.png", ""}));
}

TEST_F(PURendererTranslatorTest, AMaterialSetsDepthBlendAndTypeNameAndWithoutOneDefaultsStay) {
    auto* render = static_cast<PURender*>(loadIn("a.pu", script("Billboard { }"))->getRender());
    EXPECT_FALSE(render->isDepthTest());
    EXPECT_TRUE(render->isDepthWrite());
    EXPECT_EQ(render->getRenderType(), "Billboard");
    auto* plain = static_cast<PURender*>(loadIn("b.pu", script("Billboard { }", "None"))->getRender());
    EXPECT_TRUE(plain->isDepthTest());
    EXPECT_FALSE(plain->isDepthWrite());
    // The type name arrives together with the material's settings, so it stays empty here even
    // though the script says Billboard.
    EXPECT_EQ(plain->getRenderType(), "");
}

TEST_F(PURendererTranslatorTest, EntitiesNeedOneMeshNameAndOtherTypesMakeNoRenderer) {
    PUParticleSystem3D* entity = loadIn("fx/a.pu", script("Entity\n{\n mesh_name rock.mesh\n}"));
    EXPECT_NE(entity->getRender(), nullptr);
    // The mesh name is resolved against the script's folder and its extension is replaced:
    // rock.mesh named in fx/a.pu is requested as fx/rock.c3b.
    EXPECT_EQ(requestedModels, std::vector<std::string>{folder.path() + "/fx/rock.c3b"});
    for (const char* renderer : {"Entity { }", "Entity\n{\n mesh_name a.mesh b.mesh\n}", "Ribbon { }"})
        EXPECT_EQ(loadIn("fx/b.pu", script(renderer))->getRender(), nullptr) << renderer;
    EXPECT_EQ(requestedModels.size(), 1u);
}

TEST_F(PURendererTranslatorTest, TheFirstUnsignedRenderQueueGroupIsTheLocalZOrder) {
    PUParticleSystem3D* system =
        loadIn("a.pu", script("Billboard\n{\n render_queue_group -3\n render_queue_group 7\n render_queue_group 9\n}"));
    // -3 is passed over because it is not unsigned, 7 is the first value that fits, and 9 comes
    // too late to replace it.
    EXPECT_EQ(system->getLocalZOrder(), 7);
}

TEST_F(PURendererTranslatorTest, OldTexturesKeepPremultipliedAlphaAndSwitchTheSystemToIt) {
    write("spark.png", "");
    const std::string png = folder.path() + "/spark.png";
    // Needs ImageMagick's convert on the path. Half-transparent red is a colour that
    // premultiplying changes, and png32 makes sure the file keeps an alpha channel.
    ASSERT_EQ(std::system(("convert -size 2x2 xc:'rgba(255,0,0,0.5)' 'png32:" + png + "'").c_str()), 0);
    std::vector<bool> premultipliedAtCreation;
    // Replaces the fixture's creator until TearDown restores it. It captures a local by reference,
    // so no Billboard may be created through it once the test body has ended.
    PURendererTranslator::setCreator("Billboard", [&](const PURendererRequest& request) {
        premultipliedAtCreation.push_back(Configuration::getInstance()->isImageNeedPremultipliedAlpha());
        // Decodes the image while the setting chosen for this load is in force; the later addImage
        // calls for the same path get this cached texture.
        TextureCache::getInstance()->addImage(request.texturePath);
        return RecordingRender::create();
    });

    PUParticleSystem3D* fresh = loadIn("a.pu", script("Billboard { }"));
    Texture2D* texture = TextureCache::getInstance()->addImage(png);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_FALSE(fresh->isOpacityModifyRGB());
    EXPECT_EQ(fresh->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(PUMaterialCache::getInstance()->getMaterial("Spark")->blendSrc, GLenum(GL_SRC_ALPHA));
    // The creator saw false during the load, so the switch was turned off just for that time and
    // put back afterwards.
    EXPECT_TRUE(Configuration::getInstance()->isImageNeedPremultipliedAlpha());

    // Without this the second load would be given the cached texture with straight alpha and
    // nothing would be decoded again.
    TextureCache::getInstance()->removeTextureForKey(png);
    PUParticleSystem3D* old = loadIn("b.pu", script("Billboard { }"), true);
    EXPECT_TRUE(old->isOpacityModifyRGB());
    // Premultiplied colours already contain their alpha, so the source factor is one; GL_SRC_ALPHA
    // would apply the alpha twice and darken the edges.
    EXPECT_EQ(old->getBlendFunc(), (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(PUMaterialCache::getInstance()->getMaterial("Spark")->blendSrc, GLenum(GL_ONE));
    EXPECT_EQ(premultipliedAtCreation, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace engine::testing
