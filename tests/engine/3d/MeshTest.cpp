// Meshes without a render thread: render tasks run inline when the test flushes, records never
// run (the twins' index data is made on the game thread with their records).
#include <gtest/gtest.h>

#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/engine/3d/MeshFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

class MeshTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (Ref* object : kept_) object->release();
        ThreadTaskManager::getInstance()->flushRenderThread();
    }
    template <class T>
    T* keep(T* object) {
        if (object) object->retain(), kept_.push_back(object);
        return object;
    }
    Mesh* meshOfSubMesh(const std::string& indexId) {
        MeshData data = meshOf(4, {3, 5});
        data.subMeshIds = {"a", "b"};
        MeshVertexData* vertexData = keep(MeshVertexData::create(data, commands_));
        return keep(Mesh::create("m", indexId, vertexData->getMeshIndexDataByIndex(0), nullptr));
    }

    ZQCommandBuffer commands_{"mesh test", 1u << 20};
    std::vector<Ref*> kept_;
};

TEST_F(MeshTest, TheIndexCountAnswersInlineWithoutARenderThread) {
    EXPECT_EQ(meshOfSubMesh("b")->getIndexCountSync(), 5);
    EXPECT_EQ(meshOfSubMesh("no such id")->getIndexCountSync(), 0);
    EXPECT_EQ(keep(Mesh::create("empty", "", nullptr, nullptr))->getIndexCountSync(), 0);
    EXPECT_FALSE(keep(Mesh::create("empty", "", nullptr, nullptr))->hasNormal()) << "no index data, no normals";
}

TEST_F(MeshTest, InstallingAndRemovingTheMaterial) {
    Mesh* mesh = meshOfSubMesh("a");
    mesh->setForceTransparent(true);
    auto* material = keep(new MaterialObj());
    material->release();  // kept_ holds the one reference
    mesh->setMaterialObj(material);
    EXPECT_TRUE(mesh->isTransparent()) << "the mesh's own transparency goes into a material without the setting";
    EXPECT_TRUE(material->getParams().transparent);

    CapturedErrors errors;
    material->setOutlineEffect(true, 0.3f, {0, 0, 0, 255}, true, false, 0);
    mesh->setMaterialObj(material);
    EXPECT_TRUE(errors.contains("WARNING: When your mesh: m setting new MaterialObj, whose old material has special "
                                "material:\nType: Outline;You should SetMaterialObj before SetOutlineEffect!;"))
        << errors.joined();

    ThreadTaskManager::getInstance()->flushRenderThread();
    mesh->getProxy()->setDirty(false);
    mesh->getProxy()->getMainHolder().material->params.depthTest = 0;
    mesh->setMaterialObj(nullptr);
    ThreadTaskManager::getInstance()->flushRenderThread();
    const MaterialParamData& main = mesh->getProxy()->getMainHolder().material->params;
    EXPECT_EQ(main.transparent, 1) << "the own transparent flag after the reset";
    EXPECT_EQ(main.depthTest, 1) << "the block is back to its defaults";
    EXPECT_TRUE(mesh->getProxy()->isDirty());
    EXPECT_TRUE(mesh->isTransparent());
}

}  // namespace
}  // namespace engine::testing
