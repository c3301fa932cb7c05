// Meshes without a render thread: render tasks run inline when the test flushes, records never
// run (the twins' index data is made on the game thread with their records).
#include <gtest/gtest.h>

#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshSkin.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/engine/3d/MeshFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Checks meshes on the game side and, where a change has to reach the twin, flushes the render
// queue so that the posted tasks run on the test's own thread. Vertex data is built through a
// command buffer owned by the fixture, and objects passed to keep stay alive until TearDown. A
// check on the twin is meaningful only after a flush, because until then a change may still be
// waiting as a task.
class MeshTest : public ::testing::Test {
protected:
    // Objects are released before the flush, so that render tasks posted by the releases run here
    // and are not left in the queue for the next test.
    void TearDown() override {
        for (Ref* object : kept_) object->release();
        ThreadTaskManager::getInstance()->flushRenderThread();
    }
    // Adds a reference that TearDown gives back, and passes null through. An object made with new
    // already has a reference of its own, which the caller must release separately.
    template <class T>
    T* keep(T* object) {
        if (object) object->retain(), kept_.push_back(object);
        return object;
    }
    // The mesh is always handed the first sub-mesh's index data, "a" with 3 indices. Asking for
    // "b" and getting 5 therefore shows that the count is looked up by id.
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
    // An unknown id gives 0 and does not fall back to the index data that the mesh was created
    // with.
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
    // Setting the same material again still warns, because the check looks at the material being
    // replaced, and that one now has an outline.
    mesh->setMaterialObj(material);
    EXPECT_TRUE(errors.contains("WARNING: When your mesh: m setting new MaterialObj, whose old material has special "
                                "material:\nType: Outline;You should SetMaterialObj before SetOutlineEffect!;"))
        << errors.joined();

    // Tasks still waiting from the earlier calls are run first. Otherwise they could mark the twin
    // dirty or rewrite its block after the next two lines have prepared it.
    ThreadTaskManager::getInstance()->flushRenderThread();
    mesh->getProxy()->setDirty(false);
    // The block is spoiled by hand, so that finding depthTest at 1 later can only come from the
    // reset.
    mesh->getProxy()->getMainHolder().material->params.depthTest = 0;
    mesh->setMaterialObj(nullptr);
    ThreadTaskManager::getInstance()->flushRenderThread();
    const MaterialParamData& main = mesh->getProxy()->getMainHolder().material->params;
    EXPECT_EQ(main.transparent, 1) << "the own transparent flag after the reset";
    EXPECT_EQ(main.depthTest, 1) << "the block is back to its defaults";
    EXPECT_TRUE(mesh->getProxy()->isDirty());
    EXPECT_TRUE(mesh->isTransparent());
}

TEST_F(MeshTest, ASkinForAnotherSkeletonTakesItsBonesByNameInSkinOrderWithTheOwnBindPoses) {
    BoneMap own, other, partial;
    for (const char* name : {"hip", "knee"}) {
        own.set(Bone3D::create(name));
        // The partial skeleton gets "elbow" where the skin needs "knee", so exactly one of the two
        // bones is missing.
        partial.set(Bone3D::create(name == std::string("hip") ? "hip" : "elbow"));
    }
    for (const char* name : {"knee", "spare", "hip"}) other.set(Bone3D::create(name));
    const Mat4 hipPose = Mat4::translation(1, 0, 0), kneePose = Mat4::translation(0, 2, 0);
    // The skin lists knee before hip, the reverse of how the bones were added, and pairs each bone
    // with its own pose. A result in skeleton order would be caught.
    MeshSkin* skin = keep(MeshSkin::create({own.find("knee"), own.find("hip")}, {kneePose, hipPose}));
    Mesh* skinned = keep(Mesh::create("legs", "", nullptr, skin));

    MeshSkin* made = skinned->createSkinForSkeleton(&other);
    ASSERT_NE(made, nullptr);
    keep(made);
    ASSERT_EQ(made->getBoneCount(), 2);
    // Bones of the same name are separate objects in each map, so comparing pointers shows that
    // the new skin uses the other skeleton's bones and not its own.
    EXPECT_EQ(made->getBoneByIndex(0), other.find("knee"));
    EXPECT_EQ(made->getBoneByIndex(1), other.find("hip"));
    EXPECT_EQ(made->getInvBindPose(other.find("knee")), kneePose);
    EXPECT_EQ(made->getInvBindPose(other.find("hip")), hipPose);

    EXPECT_EQ(skinned->createSkinForSkeleton(nullptr), nullptr) << "no skeleton";
    EXPECT_EQ(skinned->createSkinForSkeleton(&partial), nullptr) << "a bone the skeleton lacks";
    EXPECT_EQ(keep(Mesh::create("rigid", "", nullptr, nullptr))->createSkinForSkeleton(&other), nullptr) << "no skin";
    Mesh* boneless = keep(Mesh::create("empty", "", nullptr, keep(MeshSkin::create({}, {}))));
    EXPECT_EQ(boneless->createSkinForSkeleton(&other), nullptr) << "a skin without bones";
}

}  // namespace
}  // namespace engine::testing
