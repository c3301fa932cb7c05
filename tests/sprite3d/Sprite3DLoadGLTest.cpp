// Models read into 3D sprites: the node rules, the model cache, reloads, clones and failures.
#include <filesystem>

#include "engine/3d/Mesh.h"
#include "engine/3d/MeshSkin.h"
#include "engine/3d/MeshVertexData.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Skeleton3D.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// The result follows getMeshes order, which is draw order, so comparing against a literal list
// checks the sequence as well as the names. Meshes of child sprites are not included.
std::vector<std::string> meshNames(const Sprite3D* sprite) {
    std::vector<std::string> names;
    for (const Mesh* mesh : sprite->getMeshes()) names.push_back(mesh->getName());
    return names;
}

// The sprite itself is not part of the result: a model merged into its sprite gives an empty list
// here, while one split into two child sprites gives two entries. Plain nodes added by a game do
// not show up either, because the list holds Sprite3D pointers.
std::vector<Sprite3D*> ownedChildren(const Sprite3D* sprite) {
    std::vector<Sprite3D*> out;
    Sprite3D::collectChildSprite3Ds(sprite, out, false);
    return out;
}

// The two child bones differ in where "dummy" stands in the name, at the start or at the end, and
// the attach node test depends on that difference. The id "root" must match the bone named in
// bonedPart.
const std::string kSkeleton = R"({"id": "root", "skeleton": true, "children": [{"id": "dummy_hand"}, {"id": "leftdummy"}]})";

// Binds the part to the single bone "root" with an identity transform, so a node list that uses it
// must also contain kSkeleton. Having a bones list at all is what separates this part from the
// boneless ones that nodeJson makes.
std::string bonedPart(const std::string& id) {
    return R"({"meshpartid": ")" + id + R"(", "materialid": "m", "bones": [{"node": "root", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
}

// Loads the same file twice. With the default setting, the lone record dissolves into the sprite,
// which takes over its name, meshes and transform. With setSingleMeshBeChild, the parts become
// child sprites instead and the sprite keeps no mesh of its own.
TEST_F(Sprite3DTest, OneNodeRecordIsMergedIntoTheSpriteWithItsTransformAsTheAdditionalOne) {
    const std::string path = writeModel(
        "single.c3t", {nodeJsonList({nodeJson("body", {"a", "b"}, R"(, "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1])")}),
                       materialJson(""), {"a", "b"}});
    Sprite3D* merged = load(path);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->getName(), "body");
    // Both meshes carry the id of the node record, not the part ids "a" and "b", so mesh names
    // need not be unique within a sprite.
    EXPECT_EQ(meshNames(merged), (std::vector<std::string>{"body", "body"}));
    EXPECT_TRUE(ownedChildren(merged).empty());
    // The translation sits in elements 12 to 14, the same places as 4, 5, 6 in the sixteen numbers
    // of the JSON transform.
    const Mat4& transform = merged->getNodeToParentTransform();
    EXPECT_EQ((std::vector<float>{transform.m[12], transform.m[13], transform.m[14]}), (std::vector<float>{4, 5, 6}));

    // The sprite is created empty and initialised afterwards because the switch has to be set
    // before initWithFile decides where the parts go. Passing the path to create would leave no
    // moment to set it.
    Sprite3D* split = keep(Sprite3D::create());
    split->setSingleMeshBeChild(true);
    ASSERT_TRUE(split->initWithFile(path));
    EXPECT_TRUE(split->getMeshes().empty());
    const std::vector<Sprite3D*> children = ownedChildren(split);
    ASSERT_EQ(children.size(), 2u) << "one child sprite per boneless part";
    for (const Sprite3D* child : children) {
        EXPECT_EQ(child->getName(), "body");
        EXPECT_EQ(meshNames(child), (std::vector<std::string>{"body"}));
        EXPECT_EQ(child->getPositionZ(), 6.0f) << "the record's transform goes to each child";
    }
    // The split children draw from the vertex datas of their parent rather than from copies.
    EXPECT_EQ(children[0]->getMeshVertexDatas(), split->getMeshVertexDatas());
}

// The record "hero" lists a (boneless), b (boned) and c (boneless). Part a comes before any bone
// and becomes a child sprite, b becomes a mesh of the sprite, and c follows it there although it
// has no bones itself. The record "other" has one boneless part and becomes the second child. That
// makes two meshes and two children.
TEST_F(Sprite3DTest, ABonelessPartBeforeABonedOneBecomesAChildAndEveryLaterPartAMesh) {
    const std::string parts = R"([{"meshpartid": "a", "materialid": "m"}, )" + bonedPart("b") +
                              R"(, {"meshpartid": "c", "materialid": "m"}])";
    const std::string nodes =
        nodeJsonList({R"({"id": "hero", "parts": )" + parts + "}", nodeJson("other", {"a"}), kSkeleton});
    Sprite3D* sprite = load(writeModel("mixed.c3t", {nodes, materialJson(""), {"a", "b", "c"}, true}));
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getSkeleton(), nullptr);
    EXPECT_EQ(meshNames(sprite), (std::vector<std::string>{"hero", "hero"})) << "the boned part and the one after it";
    // Compares pointers, so the skin must refer to the bone object of this sprite's own skeleton
    // and not merely to one of the same name.
    EXPECT_EQ(sprite->getMeshes()[0]->getSkin()->getBoneByIndex(0), sprite->getSkeleton()->getBoneByName("root"));
    const std::vector<Sprite3D*> children = ownedChildren(sprite);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getName(), "hero");
    EXPECT_EQ(children[1]->getName(), "other");
}

TEST_F(Sprite3DTest, MeshesKeepAscendingStableDrawPriorityOrder) {
    Sprite3D* sprite = load(writeModel("priority.c3t", {nodeJsonList({nodeJson("base", {"a"})}), materialJson("")}));
    ASSERT_NE(sprite, nullptr);
    MaterialDatas materials;
    // The priorities arrive out of order on purpose. After p0 and p2 the list is base, p0, p2; p1
    // then moves in before p2, and the second record with priority 2 goes behind the first. Equal
    // priorities therefore keep the order in which they were added, and base stays ahead of p0.
    const std::pair<const char*, std::uint8_t> records[] = {{"p0", 0}, {"p2", 2}, {"p1", 1}, {"p2 later", 2}};
    for (const auto& [id, priority] : records) {
        NodeData record;
        record.id = id;
        // The record owns its part and both are destroyed at the end of the pass, so the names
        // checked after the loop are read when no record exists any more.
        auto part = std::make_unique<ModelData>();
        part->subMeshId = "a";
        record.modelNodeDatas.push_back(std::move(part));
        sprite->createNode(record, sprite, materials, true, sprite->getMeshVertexDatas(), priority);
    }
    EXPECT_EQ(meshNames(sprite), (std::vector<std::string>{"base", "p0", "p1", "p2", "p2 later"}));
}

TEST_F(Sprite3DTest, ASecondSpriteOfAPathComesFromTheCacheAndAReloadReadsTheFileAgain) {
    const ModelText first{nodeJsonList({nodeJson("one", {"a"}), nodeJson("two", {"a"})}), materialJson("")};
    const std::string path = writeModel("cached.c3t", first);
    Sprite3D* original = load(path);
    ASSERT_NE(original, nullptr);
    // With the file deleted, the second load can only succeed from cached data. The equal vertex
    // datas below then show that both sprites share one set.
    std::filesystem::remove(path);
    Sprite3D* again = load(path);
    ASSERT_NE(again, nullptr) << "built from the cache with the file gone";
    EXPECT_EQ(again->getMeshVertexDatas(), original->getMeshVertexDatas());
    EXPECT_EQ(ownedChildren(again).size(), 2u);

    // A plain node added from outside stands for game content. The reload has to tell it apart
    // from the child sprites that the first load made for the records "one" and "two".
    Node* gameChild = Node::create();
    again->addChild(gameChild);
    // Uses the same file name again, so the cache still holds the two-record model under this
    // path. A reload answered from the cache would give two children and not the name "only".
    writeModel("cached.c3t", {nodeJsonList({nodeJson("only", {"a"})}), materialJson("")});
    ASSERT_TRUE(again->reloadWithFile(path));
    EXPECT_EQ(again->getName(), "only") << "the new file's single node record";
    EXPECT_TRUE(ownedChildren(again).empty()) << "the old file's child sprites went with it";
    EXPECT_EQ(gameChild->getParent(), again) << "a child the game added stays";
    // The sprite named original was not reloaded and still has the vertex datas of the old file; a
    // reload changes the sprite it is called on and the cache entry, not other sprites of the same
    // path.
    EXPECT_NE(again->getMeshVertexDatas(), original->getMeshVertexDatas());
    EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteData(path)->meshVertexDatas, again->getMeshVertexDatas())
        << "the reload replaced the cache entry";
}

// The cube as a binary model with its material and one node record.
std::string writeCubeModelC3b(const std::string& name) {
    // The part id "a" is repeated in the node record below, which is how the node finds its mesh
    // part. The six floats are the minimum and maximum corners of the cube.
    test3d::PlainPart part{"a", cubeArrays().indices, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}};
    // The attributes add up to 3 + 3 + 2 = 8 floats per vertex, and cubeVertices has to supply
    // them interleaved in this order.
    const test3d::Bytes mesh = test3d::plainMeshSection(
        17, {{"VERTEX_ATTRIB_POSITION", 3}, {"VERTEX_ATTRIB_NORMAL", 3}, {"VERTEX_ATTRIB_TEX_COORD", 2}},
        cubeVertices(true), {part});
    test3d::Writer materials;
    // These sections carry no field names, so the order and width of the writes are the format.
    // Leaving out one of the floats would shift what is read after it.
    materials.u32(1).str("m");
    for (int i = 0; i < 14; ++i) materials.f32(1);
    materials.f32(0).u32(0);
    test3d::Writer nodes;
    // One record "box" with an identity matrix and one part, which refers to mesh part "a" and
    // material "m" by the ids written above.
    nodes.u32(1).str("box").u8(0).mat(Mat4()).u32(1).str("a").str("m").u32(0).u32(0).u32(0);
    const test3d::Bytes box = test3d::Writer().u8(1).floats({-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}).bytes;
    return test3d::writeTemp(name, test3d::c3bFile(0, 17,
                                                   {{Bundle3D::kModelAABB, "box", box},
                                                    {Bundle3D::kMeshes, "m", mesh},
                                                    {Bundle3D::kMaterials, "mat", materials.bytes},
                                                    {Bundle3D::kNodes, "n", nodes.bytes}}));
}

TEST_F(Sprite3DTest, ModelFilesOfEveryKindLoadAndBadOnesFailWithOneLine) {
    const ModelText model{nodeJsonList({nodeJson("box", {"a"})}), materialJson("")};
    const std::string text = writeModel("kinds.c3t", model);
    // The same model under an upper-case name checks that the extension is matched without regard
    // to case. On a file system that ignores case both names are one file, which does no harm
    // because the content is equal.
    const std::string upper = writeModel("KINDS.C3T", model);
    const std::string binary = writeCubeModelC3b("kinds.c3b");
    const std::string obj = test3d::writeTempText("kinds.obj", test3d::objSample());
    for (const std::string& path : {text, upper, binary, obj}) {
        SCOPED_TRACE(path);
        Sprite3D* sprite = load(path);
        ASSERT_NE(sprite, nullptr);
        // Meshes are gathered through the tree because a loaded model may hold them in the sprite
        // itself or in child sprites.
        std::vector<Mesh*> meshes;
        Sprite3D::getMeshArrayByName(sprite, "", meshes, false);
        EXPECT_FALSE(meshes.empty());
    }
    // The content is a valid model, so the extension alone can make this load fail. The next file
    // has a good extension but JSON that breaks off inside an array, and the third path was never
    // written.
    const std::string wrongExtension = test3d::writeTempText("kinds.txt", modelJson(model));
    const std::string unreadable = test3d::writeTempText("broken.c3t", "{\"version\": \"1.10\", \"meshes\": [");
    for (const std::string& path : {wrongExtension, unreadable, std::string("missing.c3b")}) {
        SCOPED_TRACE(path);
        CapturedErrors errors;
        EXPECT_EQ(Sprite3D::create(path), nullptr);
        EXPECT_EQ(errors.count("3d initWithFile failed!"), 1) << errors.joined();
        // A failed load must leave no cache entry behind, or a later sprite of the path would be
        // built from incomplete data.
        EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteData(path), nullptr);
    }
}

TEST_F(Sprite3DTest, AttachNodesFollowTheirBoneAndOnlyALeadingDummyIgnoresParentScale) {
    const std::string nodes = nodeJsonList({R"({"id": "hero", "parts": [)" + bonedPart("a") + "]}", kSkeleton});
    Sprite3D* sprite = load(writeModel("bones.c3t", {nodes, materialJson(""), {"a"}, true}));
    ASSERT_NE(sprite, nullptr);
    AttachNode* hand = sprite->getAttachNode("dummy_hand");
    AttachNode* left = sprite->getAttachNode("leftdummy");
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(sprite->getAttachNode("dummy_hand"), hand) << "one node per bone";
    EXPECT_EQ(sprite->getAttachNode("no such bone"), nullptr);
    // "dummy_hand" starts with "dummy" and ignores the parent scale; "leftdummy" contains the word
    // only at its end and does not. The flag is set on the attach node and on its bone alike.
    EXPECT_TRUE(hand->getIgnoreParentScale());
    EXPECT_TRUE(hand->getBone()->getIgnoreParentScale());
    EXPECT_FALSE(left->getIgnoreParentScale());
    EXPECT_FALSE(left->getBone()->getIgnoreParentScale());

    Bone3D* bone = sprite->getSkeleton()->getBoneByName("leftdummy");
    // Sets the bone's world matrix by hand, so no animation is needed. The point is scaled first
    // and then moved: (1, 2, 3) times 2 is (2, 4, 6), plus (10, 0, 0) gives (12, 4, 6).
    bone->setWorldMat(Mat4::translation(1, 2, 3));
    sprite->setScale(2);
    sprite->setPosition3D({10, 0, 0});
    const Vec3 leftAt = left->getNodeToWorldTransform().transformPoint({});
    EXPECT_EQ((std::vector<float>{leftAt.x, leftAt.y, leftAt.z}), (std::vector<float>{12, 4, 6}));
    // The same bone matrix without the scale gives (1, 2, 3) plus (10, 0, 0), which is (11, 2, 3).
    // The position of the sprite still counts.
    hand->getBone()->setWorldMat(Mat4::translation(1, 2, 3));
    const Vec3 handAt = hand->getNodeToWorldTransform().transformPoint({});
    EXPECT_EQ((std::vector<float>{handAt.x, handAt.y, handAt.z}), (std::vector<float>{11, 2, 3}))
        << "the sprite's scale is dropped";

    sprite->removeAllAttachNodes();
    EXPECT_TRUE(sprite->getAttachments().empty());
    EXPECT_EQ(hand->getParent(), nullptr);
}

TEST_F(Sprite3DTest, ACloneSharesTheVertexDatasAndCopiesMeshesSkinsAndChildren) {
    const std::string nodes =
        nodeJsonList({R"({"id": "hero", "parts": [)" + bonedPart("a") + "]}", nodeJson("hat", {"b"}), kSkeleton});
    Sprite3D* source = load(writeModel("clone.c3t", {nodes, materialJson(""), {"a", "b"}, true}));
    ASSERT_NE(source, nullptr);
    // The colour is set after loading, so the copy can only get it from the source sprite and not
    // from the model data.
    source->setColor({10, 20, 30});
    Sprite3D* copy = keep(source->clone());
    EXPECT_EQ(copy->getMeshVertexDatas(), source->getMeshVertexDatas());
    EXPECT_EQ(meshNames(copy), meshNames(source));
    ASSERT_NE(copy->getSkeleton(), nullptr);
    // The copy needs a skeleton of its own; with a shared one, posing either sprite would move
    // both.
    EXPECT_NE(copy->getSkeleton(), source->getSkeleton());
    EXPECT_EQ(copy->getMeshes()[0]->getSkin()->getBoneByIndex(0), copy->getSkeleton()->getBoneByName("root"))
        << "the skin is rebuilt on the copy's skeleton";
    ASSERT_EQ(ownedChildren(copy).size(), 1u);
    EXPECT_EQ(meshNames(ownedChildren(copy)[0]), (std::vector<std::string>{"hat"}));
    EXPECT_EQ(copy->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(copy->getModelPath(), source->getModelPath());
}

TEST_F(Sprite3DTest, MeshDataArraysMakeOneMeshAndTheEmptySpriteIsNotReady) {
    Sprite3D* empty = keep(Sprite3D::create());
    // A sprite created without a path has nothing to draw yet. The same object is then filled
    // through initWithMeshData, which shows that the state changes in place.
    EXPECT_TRUE(empty->isNotReady());
    const CubeArrays cube = cubeArrays();
    ASSERT_TRUE(empty->initWithMeshData(cube.positions, cube.normals, cube.uvs, cube.indices, nullptr, "box"));
    EXPECT_FALSE(empty->isNotReady());
    EXPECT_EQ(meshNames(empty), (std::vector<std::string>{"box"}));
    EXPECT_EQ(empty->getMeshVertexDatas().size(), 1u);
    const AABB box = empty->getAABB();
    EXPECT_EQ((std::vector<float>{box.min.x, box.max.z}), (std::vector<float>{-0.5f, 0.5f}));
}

}  // namespace
}  // namespace engine::testing
