// What meshes take from their surroundings, drawn in frames: texture files through the
// default extension, custom shader code and program-state hand-overs with the sprite's script
// objects, palettes shared from a frame cache, and the scene's fog.
#include <gtest/gtest.h>

#include "engine/2d/CameraRecords.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/Pass.h"
#include "engine/3d/Sprite3DFrameData.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/UniformValue.h"
#include "files/TextureExtension.h"
#include "spritex/GlobalEffectManager.h"
#include "tests/engine/3d/MeshDrawSupport.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Draws a cube in real frames and checks that textures, shader code, palettes and fog reach the
// picture or the render-side objects. A test changes the mesh or its surroundings, runs a frame,
// then compares the drawn colour or looks at the state the frame left behind. Objects that belong
// to the render thread are reached inside onRenderThread, which fills locals of the test by
// reference before they are compared. Expected colours are the texture's bytes divided by 255, or
// a mix worked out from them.
std::string writeSolidPng(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::string path = test3d::tempFolder() + name;  // the run's folder, removed at its end
    // Two by two pixels of four bytes make the 16 bytes. They all share one colour, so the result
    // does not depend on which texel is sampled.
    const std::uint8_t pixels[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    Image image;
    EXPECT_TRUE(image.initWithRawData(pixels, sizeof pixels, 2, 2, 32));
    EXPECT_TRUE(image.saveToFile(path, false));
    return path;
}

TEST_F(MeshDrawTest, ATextureFileWithoutExtensionLoadsWithTheDefaultOneAndAMissingFileChangesNothing) {
    Mesh* cube = loadCube(writeCubeC3t("file.c3t", true));
    // Lighting is off so that the texture's colour arrives unchanged and can be compared directly.
    node_->lit = false;
    const std::string png = writeSolidPng("mesh_texture_file.png", 40, 160, 220);
    // Cutting the last four characters removes ".png", so the file is found only if the loader
    // adds the extension itself.
    cube->setTextureFile(png.substr(0, png.size() - 4));
    ASSERT_NE(cube->getDiffuseTexture(), nullptr);
    EXPECT_EQ(cube->getTextureFileName(), cube->getDiffuseTexture()->getPath());
    EXPECT_TRUE(near(frameAt(), 40 / 255.0f, 160 / 255.0f, 220 / 255.0f));

    // Both values are taken before the failing load, to show that a missing file leaves the
    // texture and its name as they were.
    Texture2D* kept = cube->getDiffuseTexture();
    const std::string keptName = cube->getTextureFileName();
    CapturedErrors errors;
    cube->setTextureFile("/no/such/texture");
    EXPECT_TRUE(errors.contains("LoadTextureWithDefaultExt: file not found!")) << errors.joined();
    EXPECT_EQ(cube->getDiffuseTexture(), kept);
    EXPECT_EQ(cube->getTextureFileName(), keptName);

    const std::string specular = writeSolidPng("mesh_texture_spec.png", 1, 2, 3);
    // The mesh has one texture file name, not one per usage. After this call it names the specular
    // file, while the diffuse texture is still the earlier one.
    cube->setTextureFile(specular, Mesh::kUsageSpecular);
    EXPECT_EQ(cube->getDiffuseTexture(), kept) << "another usage leaves the diffuse texture";
    ASSERT_NE(cube->getTexture(Mesh::kUsageSpecular), nullptr);
    EXPECT_EQ(cube->getTextureFileName(), cube->getTexture(Mesh::kUsageSpecular)->getPath());
}

TEST_F(MeshDrawTest, CustomShaderCodeMakesAMaterialOnlyWhenGivenAndRecoloursTheCube) {
    Mesh* cube = loadCube(writeCubeC3t("code.c3t", true));
    node_->lit = false;
    cube->setDiffuseTexture(solidTexture(200, 100, 50));
    cube->setCustomShaderCode(nullptr);
    EXPECT_EQ(cube->getMaterialObj(), nullptr) << "removing code from a mesh without material makes none";

    // The code overwrites outColor with green, a colour the 200, 100, 50 texture cannot give, so a
    // green frame proves that the custom code ran.
    ShaderCodeContainer::addShaderCodesToCache("mesh.green", "", "", "", "outColor = vec4(0.0, 1.0, 0.0, 1.0);\n",
                                               nullptr);
    cube->setCustomShaderCode(ShaderCodeContainer::getShaderCodeFromCache("mesh.green"));
    ASSERT_NE(cube->getMaterialObj(), nullptr);
    EXPECT_TRUE(near(frameAt(), 0, 1, 0));
    // Removing the code keeps the material that was made for it; the next line reads through that
    // material. The texture's colour then comes back in the following frame.
    cube->setCustomShaderCode(nullptr);
    EXPECT_EQ(cube->getMaterialObj()->getCustomShaderCode(), nullptr);
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));
    // The cache is static and would otherwise carry "mesh.green" over into later tests.
    ShaderCodeContainer::clearCache();
}

TEST_F(MeshDrawTest, ScriptShaderStatesTakeTheMainProgramAndHandTheirUniformsToIt) {
    Mesh* cube = loadCube(writeCubeC3t("state.c3t", true));
    addLight(LightType::Directional, 255, 255, 255)->setDirection({0, 0, -1});
    // A frame is drawn before the main program state is looked up, so that the mesh has been
    // through a draw by then.
    frameAt();
    GLProgramState* main = mainProgram(cube);
    ASSERT_NE(main, nullptr);

    ShaderState* holder = keep(ShaderState::createWithByteArrays("void main() { gl_Position = vec4(0.0); }",
                                                                 "void main() { gl_FragColor = vec4(1.0); }", "",
                                                                 "mesh.holder", false, false));
    cube->requestShaderState(holder);
    // A null request straight after the real one does not withdraw it: after the frame the holder
    // still has the main program's state.
    cube->requestShaderState(nullptr);
    runFrameAndWait();
    GLProgramState* held = nullptr;
    onRenderThread([&] { held = holder->getProgramState(); });
    EXPECT_EQ(held, main);

    // The fragment shader has to use the uniform for its output, because a GLSL compiler may drop
    // an unused one and there would be nothing to set by name.
    ShaderState* source = keep(ShaderState::createWithByteArrays(
        "void main() { gl_Position = vec4(0.0); }", "uniform vec3 u_AmbientLightSourceColor;\nvoid main() { gl_FragColor = vec4(u_AmbientLightSourceColor, 1.0); }",
        "", "mesh.uniforms", false, false));
    // This frame comes before the source's program state is used, since the next line reads
    // through it on the render thread.
    runFrameAndWait();
    onRenderThread([&] { source->getProgramState()->setUniformVec3("u_AmbientLightSourceColor", 0.25f, 0.5f, 0.75f); });
    cube->transferShaderStateUniforms(source);
    runFrameAndWait();
    std::vector<float> colour;
    onRenderThread([&] {
        const UniformValue* value = main->getUniformValue("u_AmbientLightSourceColor");
        // If the uniform is missing, colour stays empty and the comparison below fails with a
        // message instead of reading through null.
        if (value) colour.assign(value->getFloats(), value->getFloats() + 3);
    });
    EXPECT_EQ(colour, (std::vector<float>{0.25f, 0.5f, 0.75f})) << "without material code the main pass takes them";
}

TEST_F(MeshDrawTest, ASharedFramePaletteReplacesTheSkinPaletteInEveryDraw) {
    Mesh* cube = loadCube(writeCubeC3t("shared.c3t", true));
    // Three rows of an identity transform, one bone's worth. Creation gives the frame one
    // reference, owned by this test until it is released below.
    auto* frame = new Sprite3DFrameData({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});
    onRenderThread([&] { cube->getProxy()->setSharedMatrixPalette(frame); });
    frameAt();
    const dmath::Vec4* drawn = nullptr;
    onRenderThread([&] {
        drawn = cube->getProxy()->getMainHolder().command.getMatrixPalette();
        frame->release();  // the twin holds the frame from here on
    });
    // Pointers are compared, not values: the draw command must point at the frame's own rows.
    // Reading the frame after the release relies on the reference that the twin holds.
    EXPECT_EQ(drawn, frame->getRows());
    int references = 0;
    onRenderThread([&] { references = cube->getProxy()->getSharedMatrixPalette()->getReferenceCount(); });
    // Creation and the twin make two references, and the test's release leaves one. A count of 2
    // would mean a leak, and anything lower a frame freed too early.
    EXPECT_EQ(references, 1);
}

// Linear fog half way between the fog colour and the texture at the cube's near face (depth
// -0.5 under the test projection).
TEST_F(MeshDrawTest, FogMixesTheSceneFogIntoMeshesWithFogAndFollowsItsChanges) {
    Mesh* fogged = loadCube(writeCubeC3t("fog.c3t", true));
    node_->lit = false;
    fogged->setDiffuseTexture(solidTexture(255, 0, 0));
    fogged->enableFog(true);
    dmath::Mat4 m;
    // A point at distance d along the view has depth m14 - m10 * d. Solving for depths -1 and 0
    // gives the start and end below, (m14 + 1) / m10 and m14 / m10, so the near face at -0.5 gets
    // a fog weight of one half.
    onRenderThread([&] { m = Renderer::getInstance()->getProjectionMatrix() * renderCameraState().world; });
    // Clip-space start -1 and end 0 after the orthographic conversion.
    const float start = (m.m[14] + 1.0f) / m.m[10], end = m.m[14] / m.m[10];
    GlobalEffectManager* effects = GlobalEffectManager::getInstance();
    // The first three values are the fog colour. Half blue fog over the red texture gives 0.5, 0,
    // 0.5; the green fog set later gives 0.5, 0.5, 0 in the same way.
    effects->setFogParams(0, 0, 1, 0, start, end, 0.03f);
    EXPECT_TRUE(near(frameAt(), 0.5f, 0, 0.5f));

    effects->setFogParams(0, 1, 0, 0, start, end, 0.03f);
    EXPECT_TRUE(near(frameAt(), 0.5f, 0.5f, 0)) << "a fog change reaches a program that was not rebuilt";

    // The green fog is still set in the manager, so the pure red below comes from the material's
    // own switch alone.
    fogged->enableFog(false);
    EXPECT_TRUE(near(frameAt(), 1, 0, 0)) << "a material without fog ignores the scene's";
}

}  // namespace
}  // namespace engine::testing
