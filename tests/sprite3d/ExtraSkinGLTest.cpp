// Extra skins on a boned model: the cache, replacing, removal by id, bones and bounds.
#include <filesystem>

#include "engine/3d/Bone3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshSkin.h"
#include "engine/3d/MeshVertexData.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Skeleton3D.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Node JSON with one mesh part bound to one bone. The sixteen numbers are the identity matrix, so
// the bone's bind transform adds no offset.
std::string bonedNode(const std::string& id, const std::string& part, const std::string& bone) {
    return R"({"id": ")" + id + R"(", "parts": [{"meshpartid": ")" + part +
           R"(", "materialid": "m", "bones": [{"node": ")" + bone +
           R"(", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]}]})";
}

// A root marked as skeleton with a single child bone; the bone names used by bonedNode must be
// "root" or this child.
std::string skeletonJson(const std::string& child) {
    return R"({"id": "root", "skeleton": true, "children": [{"id": ")" + child + R"("}]})";
}

// Base: meshes "body" and "head" (one vertex data each) on the bones root and hand.
std::string writeBase() {
    return writeModel("skin_base.c3t",
                      {nodeJsonList({bonedNode("body", "a", "root"), bonedNode("head", "b", "hand"), skeletonJson("hand")}),
                       materialJson(""), {"a", "b"}, true});
}

// A skin of one mesh on a bone of its own under root.
std::string writeSkin(const std::string& name, const std::string& mesh, const std::string& bone) {
    return writeModel(name, {nodeJsonList({bonedNode(mesh, "a", bone), skeletonJson(bone)}), materialJson(""), {"a"}, true});
}

// Lists meshes in the sprite's order with their draw priority. The tests expect a skin's mesh to
// have its skin id as priority and a base mesh to have 0, so the pair also tells who owns the
// mesh.
std::vector<std::pair<std::string, int>> meshList(const Sprite3D* sprite) {
    std::vector<std::pair<std::string, int>> out;
    for (const Mesh* mesh : sprite->getMeshes()) out.emplace_back(mesh->getName(), mesh->getDrawPriority());
    return out;
}

// Gives the skin id the sprite has on record for each of its vertex datas, 0 for the base model's.
// The id is asked from the sprite because the data itself can be shared between sprites.
std::vector<int> vertexDataSkins(const Sprite3D* sprite) {
    std::vector<int> out;
    for (const MeshVertexData* data : sprite->getMeshVertexDatas()) out.push_back(sprite->getVertexDataSkin(data));
    return out;
}

using Meshes = std::vector<std::pair<std::string, int>>;

class ExtraSkinTest : public Sprite3DTest {
protected:
    // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a pointer. A failed load is reported here and still handed on as null.
    Sprite3D* base() {
        Sprite3D* sprite = load(writeBase());
        EXPECT_NE(sprite, nullptr);
        return sprite;
    }
};

// Follows one skin id through adding, adding again, sharing through the cache and replacing.
TEST_F(ExtraSkinTest, ASkinAddsItsMeshesAndBonesOnceAndAnotherPathUnderItsIdReplacesIt) {
    const std::string sword = writeSkin("skin_sword.c3t", "sword", "blade");
    const std::string shield = writeSkin("skin_shield.c3t", "shield", "arm");
    Sprite3D* sprite = base();
    ASSERT_TRUE(sprite->addExtraSkin(sword, 3));
    EXPECT_EQ(meshList(sprite), (Meshes{{"body", 0}, {"head", 0}, {"sword", 3}}));
    // Three meshes but two vertex datas, since body and head share the base model's.
    EXPECT_EQ(vertexDataSkins(sprite), (std::vector<int>{0, 3}));
    Bone3D* blade = sprite->getSkeleton()->getBoneByName("blade");
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->getSkinTag(), 3);
    EXPECT_EQ(sprite->getMeshes()[2]->getSkin()->getBoneByIndex(0), blade) << "the skin mesh rides the new bone";
    // Asking for the node also enters it in the sprite's attachments, which gives the check after
    // the replacement something to find gone.
    EXPECT_NE(sprite->getAttachNode("blade"), nullptr);
    const Sprite3DCache::Sprite3DData* entry = Sprite3DCache::getInstance()->getSpriteData(sword);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isSkin);

    // With the file deleted, the next two adds can succeed only if they do not read it: the first
    // because the sprite already has this path under id 3, the second because the cache still
    // holds the entry.
    std::filesystem::remove(sword);
    EXPECT_TRUE(sprite->addExtraSkin(sword, 3)) << "the same path again reads nothing";
    EXPECT_EQ(sprite->getMeshes().size(), 3u);
    Sprite3D* other = base();
    ASSERT_TRUE(other->addExtraSkin(sword, 3)) << "a later sprite takes the skin from the cache";
    EXPECT_EQ(meshList(other), (Meshes{{"body", 0}, {"head", 0}, {"sword", 3}}));
    // Index 1 follows the base data at index 0, and the pointer is the cache entry's own, so the
    // sprites share the geometry and do not copy it.
    EXPECT_EQ(other->getMeshVertexDatas()[1], entry->meshVertexDatas[0]);

    // A different path under id 3 takes the old skin out first: its mesh, its bone and the
    // attachment on that bone all go.
    ASSERT_TRUE(sprite->addExtraSkin(shield, 3));
    EXPECT_EQ(meshList(sprite), (Meshes{{"body", 0}, {"head", 0}, {"shield", 3}}));
    EXPECT_EQ(sprite->getSkeleton()->getBoneByName("blade"), nullptr);
    EXPECT_NE(sprite->getSkeleton()->getBoneByName("arm"), nullptr);
    EXPECT_FALSE(sprite->getAttachments().count("blade"));
    EXPECT_EQ(sprite->getExtraSkins().at(3), shield);
}

// Runs the name clash twice, with a base vertex data that another mesh still needs and with one
// that nothing needs afterwards.
TEST_F(ExtraSkinTest, ASkinMeshNamedLikeABaseMeshReplacesItWithTheVertexDataThatServedOnlyIt) {
    Sprite3D* sprite = load(writeModel(
        "skin_two_records.c3t",
        {nodeJsonList({bonedNode("body", "a", "root"), bonedNode("head", "b", "hand"), skeletonJson("hand")}),
         materialJson(""), {"a", "b"}, true}));
    ASSERT_NE(sprite, nullptr);
    // The skin's bone "hand" already exists in the base skeleton, so this clash concerns the mesh
    // name and not a new bone.
    ASSERT_TRUE(sprite->addExtraSkin(writeSkin("skin_head.c3t", "head", "hand"), 2));
    EXPECT_EQ(meshList(sprite), (Meshes{{"body", 0}, {"head", 2}}));
    EXPECT_EQ(vertexDataSkins(sprite), (std::vector<int>{0, 2})) << "the base data serves body too and stays";

    Sprite3D* single = load(writeModel("skin_single.c3t",
                                       {nodeJsonList({bonedNode("body", "a", "root"), skeletonJson("hand")}),
                                        materialJson(""), {"a"}, true}));
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(single->addExtraSkin(writeSkin("skin_newbody.c3t", "body", "hand"), 1));
    EXPECT_EQ(meshList(single), (Meshes{{"body", 1}}));
    EXPECT_EQ(vertexDataSkins(single), (std::vector<int>{1})) << "the base data served only the replaced mesh";
}

// Removes skins by an unused id, by a used id, all at once and by id 0, checking after each step
// what is left.
TEST_F(ExtraSkinTest, RemovingSkinsKeepsTheBaseModelAndItsBonesAndZeroRemovesTheBaseToo) {
    Sprite3D* sprite = base();
    const std::string skinA = writeSkin("skin_a.c3t", "a", "bladeA");
    ASSERT_TRUE(sprite->addExtraSkin(skinA, 1));
    ASSERT_TRUE(sprite->addExtraSkin(writeSkin("skin_b.c3t", "b", "bladeB"), 2));
    // Both calls are made for their side effect: one attachment on a skin's bone, which must go
    // with skin 1, and one on a base bone, which must outlive removeAllSkins.
    sprite->getAttachNode("bladeA");
    sprite->getAttachNode("hand");
    // Read after both skins are in, so the difference found later comes from the removal and not
    // from the bones being added.
    const std::uint32_t generation = sprite->getSkeleton()->getGeneration();

    sprite->removeSkin(9);
    EXPECT_EQ(sprite->getMeshes().size(), 4u) << "an id without a skin removes nothing";
    sprite->removeSkin(1);
    EXPECT_EQ(meshList(sprite), (Meshes{{"body", 0}, {"head", 0}, {"b", 2}}));
    EXPECT_EQ(sprite->getSkeleton()->getBoneByName("bladeA"), nullptr);
    EXPECT_NE(sprite->getSkeleton()->getGeneration(), generation);
    EXPECT_FALSE(sprite->getAttachments().count("bladeA"));

    // Puts the removed skin back, so that removeAllSkins has two ids to clear and an id is shown
    // to be usable again.
    ASSERT_TRUE(sprite->addExtraSkin(skinA, 1));
    sprite->removeAllSkins();
    EXPECT_EQ(meshList(sprite), (Meshes{{"body", 0}, {"head", 0}}));
    EXPECT_EQ(vertexDataSkins(sprite), (std::vector<int>{0}));
    EXPECT_NE(sprite->getSkeleton()->getBoneByName("hand"), nullptr);
    EXPECT_EQ(sprite->getSkeleton()->getBoneByName("bladeB"), nullptr);
    EXPECT_TRUE(sprite->getAttachments().count("hand"));
    EXPECT_TRUE(sprite->getExtraSkins().empty());

    // Under id 0 the skin cannot be told from the base model, so removeSkin(0) empties the mesh
    // list completely. The base bones stay because removal goes by the bones' tag.
    ASSERT_TRUE(sprite->addExtraSkin(skinA, 0));
    sprite->removeSkin(0);
    EXPECT_TRUE(sprite->getMeshes().empty()) << "id 0 is the base model's";
    EXPECT_TRUE(sprite->getMeshVertexDatas().empty());
    EXPECT_NE(sprite->getSkeleton()->getBoneByName("root"), nullptr) << "base bones carry no tag";
}

// Two sprites take the same cached skin under the ids 3 and 5. The second add reports the
// differing id but succeeds, and each sprite then removes the skin by the id it used itself.
TEST_F(ExtraSkinTest, EachSpriteRemovesItsOwnCopyOfASharedSkinUnderItsOwnId) {
    const std::string sword = writeSkin("skin_shared.c3t", "sword", "blade");
    Sprite3D* first = base();
    Sprite3D* second = base();
    ASSERT_TRUE(first->addExtraSkin(sword, 3));
    CapturedErrors errors;
    ASSERT_TRUE(second->addExtraSkin(sword, 5));
    EXPECT_EQ(errors.count("ERROR:skin:" + sword + " use different skin id!"), 1);
    EXPECT_EQ(vertexDataSkins(first), (std::vector<int>{0, 3}));
    EXPECT_EQ(vertexDataSkins(second), (std::vector<int>{0, 5}));
    first->removeSkin(3);
    EXPECT_EQ(first->getMeshVertexDatas().size(), 1u) << "the shared data is still this sprite's skin 3";
    // If the id were read from the shared data it would still be 3 here, and removing 5 would
    // leave the sword on the second sprite.
    second->removeSkin(5);
    EXPECT_EQ(meshList(second), (Meshes{{"body", 0}, {"head", 0}}));
    EXPECT_EQ(second->getMeshVertexDatas().size(), 1u);
}

// A reload drops the skin's meshes, so its id must be forgotten too. Otherwise the second add
// would meet the same path under id 3, return true at once as in the first test, and leave the
// sprite without its sword.
TEST_F(ExtraSkinTest, AReloadForgetsTheSkinsItDroppedSoTheyCanBeAddedAgain) {
    const std::string sword = writeSkin("skin_reload.c3t", "sword", "blade");
    Sprite3D* sprite = base();
    ASSERT_TRUE(sprite->addExtraSkin(sword, 3));
    ASSERT_TRUE(sprite->reloadWithFile(sprite->getModelPath()));
    EXPECT_TRUE(sprite->getExtraSkins().empty());
    ASSERT_TRUE(sprite->addExtraSkin(sword, 3));
    EXPECT_EQ(meshList(sprite), (Meshes{{"body", 0}, {"head", 0}, {"sword", 3}}));
}

// Covers adds that do not go the usual way: a path cached as an ordinary model, a missing file,
// and a sprite without a skeleton.
TEST_F(ExtraSkinTest, AnOrdinaryCacheEntryIsRefusedAndTheFileReadMissingFilesFail) {
    const std::string sword = writeSkin("skin_plain.c3t", "sword", "blade");
    // This load creates a cache entry that is not marked as a skin. The later add complains about
    // it, reads the file instead and still succeeds.
    ASSERT_NE(load(sword), nullptr) << "first loaded as a model of its own";
    Sprite3D* sprite = base();
    CapturedErrors errors;
    ASSERT_TRUE(sprite->addExtraSkin(sword, 4));
    EXPECT_EQ(errors.count("Not use as extra skin file!"), 1);
    EXPECT_EQ(meshList(sprite), (Meshes{{"body", 0}, {"head", 0}, {"sword", 4}}));
    EXPECT_FALSE(Sprite3DCache::getInstance()->getSpriteData(sword)->isSkin) << "the model's entry stays";

    EXPECT_FALSE(sprite->addExtraSkin("no_such_skin.c3t", 6));
    EXPECT_EQ(errors.count("Sprite3D::addExtraSkin file not found!"), 1);
    // A failed add must not leave its id behind, or the sprite would claim a skin it does not
    // have.
    EXPECT_FALSE(sprite->getExtraSkins().count(6));

    Sprite3D* bare = keep(Sprite3D::create());
    // The name appears in the error message counted below.
    bare->setName("bare");
    ASSERT_TRUE(bare->addExtraSkin(sword, 1)) << "meshes come without bones";
    EXPECT_EQ(errors.count("Spr3D::bare addSkin error, skeleton is nullptr"), 1);
    EXPECT_EQ(meshList(bare), (Meshes{{"sword", 1}}));
}

// Gives the skin file a box of its own and expects the sprite's bounds to be the union of that box
// and the one from its meshes.
TEST_F(ExtraSkinTest, ASkinWithABoxWidensTheSpritesBounds) {
    std::string text = modelJson({nodeJsonList({bonedNode("big", "a", "tail"), skeletonJson("tail")}), materialJson(""), {"a"}, true});
    // Position 1 is just behind the opening brace, and the inserted text ends with a comma, so the
    // model's own keys follow on as valid JSON.
    text.insert(1, R"("aabbMesh": true, "customAABBMin": [-1, -1, -1], "customAABBMax": [1, 1, 9], )");
    const std::string big = test3d::writeTempText("skin_box.c3t", text);
    Sprite3D* sprite = base();
    ASSERT_TRUE(sprite->addExtraSkin(big, 2));
    const AABB box = sprite->getMeshesAABB(255);
    const AABB widened = sprite->calculateAABB(Mat4());
    // The skin's box reaches -1 on every axis, so each minimum is the smaller of that and the mesh
    // box's value. The top z of 9 is the skin box's own.
    EXPECT_EQ(widened.min, (Vec3{std::min(box.min.x, -1.0f), std::min(box.min.y, -1.0f), std::min(box.min.z, -1.0f)}));
    EXPECT_EQ(widened.max.z, 9.0f);
    EXPECT_TRUE(Sprite3DCache::getInstance()->getSpriteData(big)->hasFileAABB);
}

}  // namespace
}  // namespace engine::testing
