// The global effect manager in a script's scene of CSprite3D quads, read back as the window
// shows them: outlines that share stencil holder 254 draw once per pixel, and SetFogParams
// reaches a fogged mesh in the next frame, and a bloom mask in front of a glowing mesh hides
// its glow.
#include "ResourceGLHost.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "engine/3d/Mesh.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "script/RefObject.h"
#include "spritex/PostProcessManager.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"

namespace engine::testing {
namespace {

// A quad of side 2 in the z = 0 plane, sub-mesh and node "q", normals pointing out of its
// corners (an outline grows it in the screen). Wound away from the camera, only its outline
// pass shows.
constexpr const char* kQuadWriter = R"(
import json
def quad_model(name, facing=True):
    corners = [(-1, -1), (1, -1), (1, 1), (-1, 1)]
    if not facing:
        corners.reverse()
    verts = []
    for x, y in corners:
        verts += [x, y, 0, x * 0.7071, y * 0.7071, 0, (x + 1) / 2, (y + 1) / 2]
    attrs = [{'size': 3, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_POSITION'},
             {'size': 3, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_NORMAL'},
             {'size': 2, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_TEX_COORD'}]
    model = {'version': '1.10', 'meshes': [{'attributes': attrs, 'vertices': verts,
             'parts': [{'id': 'q', 'indices': [0, 1, 2, 0, 2, 3], 'aabb': [-1, -1, 0, 1, 1, 0]}]}],
             'materials': [{'id': 'm', 'textures': []}],
             'nodes': [{'id': 'q', 'parts': [{'meshpartid': 'q', 'materialid': 'm'}]}]}
    path = os.path.join(folder, name)
    with open(path, 'w') as f:
        json.dump(model, f)
    return path
d = CDisplayLinkDirector.GetInstance()
scene = CScene()
d.RunWithScene(scene)
w, h = d.GetWinSize()
effects = CGlobalEffectManager.GetInstance()
def placed(path, x, z=0.0, scale=8):
    s = CSprite3D(path)
    s.SetPos(x, h / 2, z)
    s.SetScale(scale)
    scene.AddChild(s)
    return s
)";

class GlobalEffectScene : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        installPostProcessing();
        ResourceBindingGLTest::SetUp();
        addExtendTypes();
        Director::getInstance()->setWinSize({64, 48});
        run(std::string("from C_object import CSprite3D, CScene, CDisplayLinkDirector, CGlobalEffectManager\n") +
            kQuadWriter);
    }
    void TearDown() override {
        run("scene.RemoveAllChildrenWithCleanup(True)\nimport gc; gc.collect()");
        frames(1);
        Sprite3DCache::getInstance()->removeAllSpriteData();
        ResourceBindingGLTest::TearDown();
    }
    // The quad mesh of a script's sprite.
    Mesh* quadOf(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        auto* sprite = dynamic_cast<Sprite3D*>(Python::liveRef(wrapper.get()));
        return sprite ? sprite->getMeshByName("q") : nullptr;
    }
    Pixel centre() { return pixel(32, 24); }
};

TEST_F(GlobalEffectScene, OverlappingOutlinesInHolder254DrawOncePerPixel) {
    // Half-transparent blue over black: once 128, twice 191.
    struct Case {
        const char* what;
        std::uint8_t type;
        int overlapBlue;
    };
    const Case cases[] = {{"plain outlines blend twice where they overlap", 0, 191},
                          {"holder 254 draws each pixel once", 1, 128}};
    run("a = placed(quad_model('left.c3t', facing=False), w / 2 - 6)\n"
        "b = placed(quad_model('right.c3t', facing=False), w / 2 + 6)\n"
        "a.SetOpacity(254); b.SetOpacity(254)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* sprite : {"a", "b"}) {
            Mesh* quad = quadOf(sprite);
            ASSERT_NE(quad, nullptr);
            quad->setOutlineEffect(true, 8.0f, {0, 0, 255, 128}, false, false, c.type);
        }
        frames(2);
        const Pixel overlap = centre();
        EXPECT_NEAR(overlap.b, c.overlapBlue, 3);
        EXPECT_EQ(overlap.r, 0);
        const Pixel single = pixel(14, 24);
        EXPECT_NEAR(single.b, 128, 3) << "left of both quads only the left outline";
        EXPECT_EQ(pixel(2, 24).b, 0) << "outside every outline";
    }
}

TEST_F(GlobalEffectScene, SetFogParamsReachesAFoggedMeshInTheNextFrame) {
    run("fogged = placed(quad_model('fogged.c3t'), w / 2)\nfogged.SetColor(0, 0, 255)");
    Mesh* quad = quadOf("fogged");
    ASSERT_NE(quad, nullptr);
    frames(2);
    EXPECT_EQ(centre(), kBluePixel) << "before the fog is switched on";
    quad->enableFog(true);
    struct Case {
        const char* call;
        Pixel seen;
    };
    const Case cases[] = {
        // Linear fog ending in front of the camera covers the quad whole.
        {"effects.SetFogParams(255, 0, 0, fogStart=-1000.0, fogEnd=-999.0)", kRedPixel},
        {"effects.SetFogParams(0, 255, 0, equation=0, fogStart=-1000.0, fogEnd=-999.0)", Pixel{0, 255, 0, 255}},
        // Starting far behind it leaves the quad clear.
        {"effects.SetFogParams(0, 255, 0, fogStart=100000.0, fogEnd=200000.0)", kBluePixel},
    };
    for (const Case& c : cases) {
        run(c.call);
        frames(1);
        const Pixel seen = centre();
        EXPECT_NEAR(seen.r, c.seen.r, 2) << c.call;
        EXPECT_NEAR(seen.g, c.seen.g, 2) << c.call;
        EXPECT_NEAR(seen.b, c.seen.b, 2) << c.call;
    }
    quad->enableFog(false);
    run("effects.SetFogParams(255, 0, 0, fogStart=-1000.0, fogEnd=-999.0)");
    frames(1);
    EXPECT_EQ(centre(), kBluePixel) << "a material without fog ignores the scene's";
}

TEST_F(GlobalEffectScene, AMaskingMeshInFrontOfAGlowingOneHidesItsGlow) {
    run("glow = placed(quad_model('glow.c3t'), w / 2, scale=6)\n"
        "cover = placed(quad_model('cover.c3t'), w / 2, z=10.0, scale=12)\n"
        "cover.SetColor(0, 0, 0)\n"
        "effects.EnableBloomEffect(radius=100.0, sigma=2.0, amount=1.0, downScale=0)");
    Mesh* glowing = quadOf("glow");
    Mesh* masking = quadOf("cover");
    ASSERT_NE(glowing, nullptr);
    ASSERT_NE(masking, nullptr);
    glowing->enableBloom(true, nullptr);
    struct Case {
        const char* what;
        bool coverShown, mask;
        bool glowBeside;
    };
    const Case cases[] = {
        {"a glowing quad alone brightens beside itself", false, false, true},
        {"a mask in front takes the glow away", true, true, false},
        // The glow is depth-tested against the scene's own depth as well.
        {"without its mask switch the cover still hides the glow behind it", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(std::string("cover.SetVisible(") + (c.coverShown ? "True" : "False") + ")");
        masking->enableBloomMask(c.mask);
        frames(3);
        // Beside the glowing quad (6 px from the centre) and the cover (12 px) alike.
        const Pixel beside = pixel(32 + 16, 24);
        if (c.glowBeside) EXPECT_GT(beside.r, 8);
        else EXPECT_EQ(beside.r, 0);
    }
}

}  // namespace
}  // namespace engine::testing
