// One loaded model baked under many matrices into meshes handed to the caller: one mesh per
// diffuse texture, each placement moved by its matrix, and the sprite's own meshes untouched.
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/renderer/Texture2D.h"
#include "files/FileUtils.h"
#include "sprite3d/Skeleton3D.h"
#include "tests/sprite3d/Sprite3DFixtures.h"

namespace engine::testing {
namespace {

// Writes small models and textures to files, loads one model's records, and has a sprite made from
// another model bake them under a list of matrices. A table gives the box range and texture
// expected of each returned mesh. The sprite's meshes and skeleton are compared with copies taken
// before the call, while its vertex data list must grow by the new meshes' data. The test releases
// the meshes it receives and clears the sprite cache before the next case.
struct Records {
    NodeDatas nodes;
    MeshDatas meshes;
    MaterialDatas materials;
};

// Unit cubes: "left" under material m (red), "right" under material n (red, or blue when asked).
void readModel(const std::string& name, bool twoTextures, Records& out) {
    const std::string red = writeSolidPng("combine_red.png", 2, 2, 255, 0, 0);
    const std::string blue = writeSolidPng("combine_blue.png", 2, 2, 0, 0, 255);
    const std::string materials = R"([{"id": "m", "textures": [)" + textureJson(red, "DIFFUSE") +
                                  R"(]}, {"id": "n", "textures": [)" +
                                  textureJson(twoTextures ? blue : red, "DIFFUSE") + "]}]";
    const std::string right = R"({"id": "right", "parts": [{"meshpartid": "b", "materialid": "n"}]})";
    const std::string path = writeModel(name, {nodeJsonList({nodeJson("left", {"a"}), right}), materials, {"a", "b"}, false, ""});
    // ASSERT_TRUE can be used only in a function returning void, so the records come back through
    // out.
    ASSERT_TRUE(Sprite3D::loadFromFile(FileUtils::getInstance()->fullPathForFilename(path), out.nodes, out.meshes,
                                       out.materials));
}

Mat4 shiftedX(float x) {
    Mat4 m;
    // Element 12 is the x translation, and the rest stays as the default constructor set it.
    m.m[12] = x;
    return m;
}

using CombineMeshesTest = Sprite3DTest;

TEST_F(CombineMeshesTest, EachTextureGivesOneMeshHoldingEveryPlacement) {
    struct Case {
        const char* name;
        bool twoTextures;
        std::vector<Mat4> matrices;
        std::vector<std::pair<float, float>> xRanges;  // per mesh: its box's min and max x
        std::vector<std::string> textures;
    };
    // A unit cube reaches from -0.5 to 0.5. Placed at 0 and 10 it gives one box from -0.5 to 10.5,
    // and moved by -3 it gives -3.5 to -2.5 for either texture. An empty matrix list yields no
    // mesh.
    const Case cases[] = {
        {"no matrix", false, {}, {}, {}},
        {"one texture, two placements", false, {Mat4(), shiftedX(10)}, {{-0.5f, 10.5f}}, {"combine_red.png"}},
        {"two textures", true, {shiftedX(-3)}, {{-3.5f, -2.5f}, {-3.5f, -2.5f}}, {"combine_red.png", "combine_blue.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        readModel(std::string(c.name) + ".c3t", c.twoTextures, records);
        Sprite3D* sprite = load(writeModel("owner.c3t", {nodeJsonList({nodeJson("own", {"a"})}), materialJson(""), {"a"}, false, ""}));
        ASSERT_NE(sprite, nullptr);
        const std::vector<Mesh*> ownMeshes = sprite->getMeshes();
        Skeleton3D* ownSkeleton = sprite->getSkeleton();
        // A copy that is not const, because the loop below adds the data expected from each new
        // mesh.
        std::vector<MeshVertexData*> vertexDatas = sprite->getMeshVertexDatas();

        std::vector<Mesh*> out;
        sprite->getCombineMeshes(records.meshes, records.materials, records.nodes, c.matrices, out);
        // Stops the test on a mismatch, since the loop uses the same index for out, xRanges and
        // textures.
        ASSERT_EQ(out.size(), c.xRanges.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i]->getName(), "cmbDraw");
            EXPECT_EQ(out[i]->getDrawPriority(), 0);
            const AABB& box = out[i]->getAABB();
            EXPECT_FLOAT_EQ(box.min.x, c.xRanges[i].first) << i;
            EXPECT_FLOAT_EQ(box.max.x, c.xRanges[i].second) << i;
            ASSERT_NE(out[i]->getDiffuseTexture(), nullptr) << "the group's material is applied";
            EXPECT_NE(out[i]->getDiffuseTexture()->getPath().find(c.textures[i]), std::string::npos);
            vertexDatas.push_back(out[i]->getMeshIndexData()->getMeshVertexData());
        }
        // The comparison includes order: the sprite's earlier entries first, then one per mesh in
        // the order of out.
        EXPECT_EQ(sprite->getMeshVertexDatas(), vertexDatas) << "the meshes' vertex datas join the sprite's";
        EXPECT_EQ(sprite->getMeshes(), ownMeshes);
        EXPECT_EQ(sprite->getSkeleton(), ownSkeleton);
        for (Mesh* mesh : out) {
            EXPECT_EQ(mesh->getReferenceCount(), 2) << "the caller's reference besides the frame's pool";
            // Gives up the caller's reference after the last use of the mesh, leaving the one held
            // by the pool.
            mesh->release();
        }
        // Every case writes owner.c3t under the same name, so cached data must not carry over into
        // the next one.
        Sprite3DCache::getInstance()->removeAllSpriteData();
    }
}

}  // namespace
}  // namespace engine::testing
