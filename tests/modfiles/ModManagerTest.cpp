// The mod cache over real files: synchronous and worker-0 loads with their failures, readiness
// of what a mod names, the texture rematch on model records and the release steps.
#include "effects/EffectShaderCache.h"
#include "engine/3d/Bundle3DData.h"
#include "files/FileUtils.h"
#include "modfiles/ModCache.h"
#include "modfiles/PeeManager.h"
#include "modfiles/PeeReader.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/modfiles/ResFolderTest.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine {
namespace {

using mod_fixtures::k;
using testing::CapturedErrors;
namespace keys = mod_keys;

// Tests write their inputs with write(), name them with full() and load them through the one
// ModManager. A synchronous load answers within the call. An asynchronous one shows its result
// only after some frames, so those tests step frame() until a condition holds.
class ModFiles : public testing::ResFolderTest {
protected:
    // Both caches are singletons that outlive a test, so readers left in them would still be there
    // for the next one. They are emptied before the base class tears down.
    void TearDown() override {
        cache->clear();
        PeeManager::getInstance()->clear();
        ResFolderTest::TearDown();
    }
    // A frame as the program runs it: the model cache answers through the file queue.
    void frame() {
        runFrame();
        // Has to run in every step: a wait on modelState would not end if the queued model answers
        // were not delivered.
        FileUtils::getInstance()->runMainThreadFunctions();
    }
    // An old mod under folder m listing one pee file and no clip; its model is m/<pee folder>.c3b.
    void writeOldMod(const std::string& name, const std::string& peeFile) const {
        // Version 1, six numbers, the folder, then the pee files. With hero\skin.pee the root is m
        // and the model path becomes m/hero.c3b, taken from the folder part of the pee file.
        write(name, "1 0 0 0 1 1 1 m " + peeFile);
    }

    ModManager* cache = ModManager::getInstance();
};

TEST_F(ModFiles, SynchronousLoadCachesTheReaderAndItsPeeFiles) {
    write("m/hero/skin.pee", "8 body 0");
    writeOldMod("a.mod", "hero\\skin.pee");
    CapturedErrors errors;
    CModReader* mod = cache->LoadModWithPkg(root, "a.mod");
    ASSERT_NE(mod, nullptr) << errors.joined();
    EXPECT_TRUE(mod->loaded);
    // The test writes no m/hero.c3b, so after a synchronous load this state does not prove that a
    // model file was opened.
    EXPECT_EQ(mod->modelState, CModReader::kModelLoaded);
    EXPECT_EQ(mod->modelPath, full("m/hero.c3b"));
    // Root plus name and the full path lead to the same cache entry, so the second load returns
    // the same pointer.
    EXPECT_EQ(cache->LoadModWithPkgPath(full("a.mod")), mod) << "read once";
    EXPECT_EQ(cache->FindMod(full("a.mod")), mod);
    // The pee cache is asked by root folder and relative name; the backslash of the mod text has
    // become a slash by then.
    const CPeeReader* pee = PeeManager::getInstance()->FindPee(full("m"), "hero/skin.pee");
    ASSERT_NE(pee, nullptr) << "the listed pee file is loaded with the mod";
    EXPECT_EQ(pee->name, "body");
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
}

TEST_F(ModFiles, SynchronousFailuresCacheNothing) {
    // One section is announced and its key is unknown, so the file is found but its text is
    // refused.
    write("bad.mod", "7 1 zzzz");
    expectFailedLoads({{"absent.mod", "file not exists"}, {"bad.mod", "load file failed"}},
                      [&](const char* name) { return cache->LoadModWithPkgPath(full(name)); },
                      [&](const char* name) { return cache->FindMod(full(name)); });
    // Written only after the failed load of the same path: a failure must not be remembered, or
    // this load would return null as well.
    write("absent.mod", "7 1" + k(keys::kModel) + "m.c3b");
    ASSERT_NE(cache->LoadModWithPkgPath(full("absent.mod")), nullptr) << "tried again once the file is there";
}

TEST_F(ModFiles, AsynchronousLoadCachesAtOnceAndLoadsOnWorker) {
    write("m/skin.pee", "8 body 0");
    write("a.mod", "1 0 0 0 1 1 1 m skin.pee");
    // The first of the two sections is good and the second has an unknown key, so the read fails
    // after modelPath is already set.
    write("bad.mod", "7 2" + k(keys::kModel) + "x.c3b zzzz");
    CapturedErrors errors;
    cache->LoadModWithPkgPathAsync(full("a.mod"), false, false);
    cache->LoadModWithPkgPathAsync(full("bad.mod"), false, true);
    cache->LoadModWithPkgPathAsync(full("none.mod"), false, true);
    EXPECT_EQ(cache->FindMod(full("a.mod")), nullptr) << "the cache changes on the game thread's next update";
    // Waits only for the cache entry. The worker may still be reading the text, so nothing that
    // comes from the file is checked yet.
    ASSERT_TRUE(testing::stepUntil([&] { frame(); }, [&] { return cache->FindMod(full("a.mod")) != nullptr; }));
    CModReader* mod = cache->FindMod(full("a.mod"));
    EXPECT_TRUE(mod->modelDone) << "no model wanted";
    cache->LoadModWithPkgPathAsync(full("a.mod"), false, false);
    EXPECT_EQ(cache->LoadModWithPkgPath(full("a.mod")), mod) << "the cached reader, loaded or not";
    CModReader* bad = cache->FindMod(full("bad.mod"));
    // An entry exists before its text is read, which is why a file that turns out bad is cached
    // here, unlike in a synchronous load.
    ASSERT_NE(bad, nullptr);
    // A failed read sets loaded too; otherwise this wait would not end for bad.mod.
    ASSERT_TRUE(testing::stepUntil([&] { frame(); }, [&] { return mod->loaded && bad->loaded; }));
    EXPECT_EQ(cache->FindMod(full("a.mod")), mod) << "a second request changes nothing";
    EXPECT_EQ(mod->peeFiles, std::vector<std::string>{"skin.pee"});
    // The one reference left is the cache's own. A count of 2 would keep the reader alive through
    // RemoveCacheData(false).
    EXPECT_EQ(mod->getReferenceCount(), 1) << "the job's reference is released";

    EXPECT_EQ(errors.count("load mod file failed"), 1) << errors.joined();
    EXPECT_EQ(bad->modelPath, full("x.c3b")) << "a failed read keeps what it read";
    EXPECT_EQ(errors.count("ModManager::LoadModWithPkgPathAsync file not found"), 1) << errors.joined();
    EXPECT_EQ(cache->FindMod(full("none.mod")), nullptr);

    // Being loaded covers the mod text only. The pee file it lists comes in later, so readiness is
    // polled while frames run.
    ASSERT_TRUE(testing::stepUntil([&] { frame(); }, [&] { return mod->checkResStateOK(false); }))
        << "ready once its pee file is in";
    EXPECT_TRUE(mod->peeReady);
}

// Waiting on a dependency that never loads would keep the mod unready for ever.
TEST_F(ModFiles, FailedEffectsClipsAndModelsCountAsDone) {
    // One effect section with one sub-section, which lists one effect: path, position, scale in
    // thousandths (1000 is 1.0) and rotation.
    write("fx.mod", "7 1" + k(keys::kEffects) + "1" + k(keys::kModelEffects) + "1 missing.gfx 0 0 0 1000 0 0 0");
    write("clip.mod", "7 1" + k(keys::kAnimation) + "missing.c3b");
    write("model.mod", "7 1" + k(keys::kModel) + "missing.c3b");
    CapturedErrors errors;
    const char* names[] = {"fx.mod", "clip.mod", "model.mod"};
    for (const char* name : names) cache->LoadModWithPkgPathAsync(full(name), false, true);
    // Looked up anew at each call, since the entry is null until a frame has put it into the
    // cache; the wait below tests for that first.
    auto find = [&](const char* name) { return cache->FindMod(full(name)); };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(testing::stepUntil([&] { frame(); }, [&] { return find(name) && find(name)->checkResStateOK(false); }));
    }
    EXPECT_EQ(find("model.mod")->modelState, CModReader::kModelFailed);
    EXPECT_TRUE(find("clip.mod")->clipFailed);
    // Readiness is polled on every step, yet the failed clip is reported once.
    EXPECT_EQ(errors.count("animation load failed"), 1) << errors.joined();
    EXPECT_EQ(find("fx.mod")->failedEffects.size(), 1u);
}

TEST_F(ModFiles, FourCharacterModelPathsAreNotWaitedFor) {
    // The resource path goes in front of a keyed model name and would count towards its length:
    // with eff/ the name abcd would give eff/abcd, 8 characters. The test needs paths of exactly 4
    // and 5.
    Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath("");
    write("short.mod", "7 1" + k(keys::kModel) + "abcd");
    write("long.mod", "7 1" + k(keys::kModel) + "abcde");
    CModReader* shortPath = cache->LoadModWithPkgPath(full("short.mod"));
    CModReader* longPath = cache->LoadModWithPkgPath(full("long.mod"));
    ASSERT_TRUE(shortPath && longPath);
    EXPECT_EQ(shortPath->modelPath, "abcd");
    EXPECT_TRUE(shortPath->checkResStateOK(false));
    // Ready and modelDone are separate: a path too short to wait for answers ready without the
    // model step having run.
    EXPECT_FALSE(shortPath->modelDone) << "no rematch ran";
    CapturedErrors errors;
    // This first question starts the model load and moves the state to kModelLoading, which the
    // wait below then sees end.
    EXPECT_FALSE(longPath->checkResStateOK(false)) << "a model path that can name a file is loaded first";
    ASSERT_TRUE(testing::stepUntil([&] { frame(); }, [&] { return longPath->modelState != CModReader::kModelLoading; }));
    EXPECT_EQ(longPath->modelState, CModReader::kModelFailed);
    EXPECT_TRUE(longPath->checkResStateOK(false)) << "and a failed model answers ready";
}

TEST_F(ModFiles, ReleaseUnusedKeepsHeldReadersAndForcedRemovalDropsAll) {
    write("m/skin.pee", "8 body 0");
    write("kept.mod", "7 1" + k(keys::kModel) + "k.c3b");
    write("loose.mod", "1 0 0 0 1 1 1 m skin.pee");
    CModReader* kept = cache->LoadModWithPkgPath(full("kept.mod"));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(cache->LoadModWithPkgPath(full("loose.mod")), nullptr);
    // The test now holds a reference besides the cache's, so kept.mod is in use while loose.mod is
    // held by the cache alone.
    kept->retain();
    cache->RemoveCacheData(false);
    EXPECT_EQ(cache->FindMod(full("kept.mod")), kept);
    EXPECT_EQ(cache->FindMod(full("loose.mod")), nullptr);
    EXPECT_EQ(PeeManager::getInstance()->FindPee(full("m"), "skin.pee"), nullptr) << "the pee cache too";
    cache->RemoveCacheData(true);
    EXPECT_EQ(cache->FindMod(full("kept.mod")), nullptr);
    // Even a forced removal gives up only the cache's reference, so the pointer stays valid for
    // its holder until the release below.
    EXPECT_EQ(kept->getReferenceCount(), 1) << "the holder's reference stays";
    kept->release();
}

TEST_F(ModFiles, InstalledAsTheEffectLoadersManager) {
    ModManager::install();
    EXPECT_EQ(Eff3D::ModManager::getInstance(), cache);
    write("a.mod", "7 1" + k(keys::kModel) + "m.c3b");
    Eff3D::CModReader* mod = Eff3D::ModManager::getInstance()->LoadModWithPkgPath(full("a.mod"));
    ASSERT_NE(mod, nullptr);
    EXPECT_TRUE(mod->IsLoaded());
    // Comes before the readiness question: m.c3b does not exist, and the reader is to answer ready
    // without it.
    mod->MarkCompletionDone();
    EXPECT_TRUE(mod->CheckReady(false)) << "nothing named but the model, which is not wanted";
    // The installed instance is process-wide, so it is taken out again for the tests that follow.
    Eff3D::ModManager::setInstance(nullptr);
}

// Model records as a model file gives them: two nodes with parts, one without.
struct ModelRecords {
    // The order fixes the indices used by texture(): material 0 belongs to body and 1 to arm, and
    // in both texture 0 is the diffuse and 1 the normal map. The node without parts checks that a
    // rematch passes over it.
    ModelRecords() {
        addNode("body", "matBody");
        addNode("arm", "matArm");
        nodes.nodes.push_back(std::make_unique<NodeData>());
        nodes.nodes.back()->id = "empty";
        for (const char* id : {"matBody", "matArm"}) {
            MaterialData& material = materials.materials.emplace_back();
            material.id = id;
            material.textures.push_back({"d", "old.png", kTextureDiffuse, kGLClampToEdge, kGLClampToEdge});
            material.textures.push_back({"n", "old_n.png", kTextureNormal, kGLClampToEdge, kGLClampToEdge});
        }
    }
    // The part's materialId is the only link from a node name, which a pee block uses, to the
    // material whose textures change.
    void addNode(const char* id, const char* materialId) {
        auto node = std::make_unique<NodeData>();
        node->id = id;
        auto part = std::make_unique<ModelData>();
        part->materialId = materialId;
        node->modelNodeDatas.push_back(std::move(part));
        nodes.nodes.push_back(std::move(node));
    }
    // Indices are not checked; both must be 0 or 1 with the records built above.
    const TextureData& texture(int material, int index) const { return materials.materials[material].textures[index]; }
    NodeDatas nodes;
    MaterialDatas materials;
};

TEST_F(ModFiles, RematchWritesPeeTexturesIntoTheModelRecords) {
    // body: a plain texture; arm: a scrolling texture, so its wraps repeat; leg: no such node.
    write("a.mod", "7 1" + k(keys::kPee) + "8 3 body 1" + k(pee_keys::kTexture) + "skin.png arm 2" +
                       k(pee_keys::kTexture) + "arm.png" + k(pee_keys::kSpeed) + "5 0 leg 1" +
                       k(pee_keys::kTexture) + "leg.png");
    CModReader* mod = cache->LoadModWithPkgPath(full("a.mod"));
    ASSERT_NE(mod, nullptr);
    ModelRecords records;
    CapturedErrors errors;
    // Called directly on hand-made records, so no model file or frame is needed.
    mod->rematchModelTex(&records.nodes, &records.materials);
    EXPECT_EQ(records.texture(0, 0).filename, full("skin.png"));
    // The normal map's name is derived from the diffuse one by putting _n before the extension:
    // skin.png gives skin_n.png.
    EXPECT_EQ(records.texture(0, 1).filename, full("skin_n.png"));
    EXPECT_EQ(records.texture(0, 0).wrapS, kGLClampToEdge);
    EXPECT_EQ(records.texture(1, 0).filename, full("arm.png"));
    EXPECT_EQ(records.texture(1, 1).filename, full("arm_n.png"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records.texture(1, i).wrapS, kGLRepeat);
        EXPECT_EQ(records.texture(1, i).wrapT, kGLRepeat);
    }
    // A block without a matching node is reported once and does not undo the changes made for the
    // others.
    EXPECT_EQ(errors.count("pee: cannot find material leg"), 1) << errors.joined();
}

TEST_F(ModFiles, RematchUsesListedPeeFilesWithoutEmbeddedOnes) {
    write("m/p/body.pee", "8 body 1" + k(pee_keys::kTexture) + "b.png");
    writeOldMod("a.mod", "p\\body.pee");
    CModReader* mod = cache->LoadModWithPkgPath(full("a.mod"));
    ASSERT_NE(mod, nullptr);
    ModelRecords records;
    mod->rematchModelTex(&records.nodes, &records.materials);
    // The texture name is resolved from the resource root, not from m/p where the pee file lies.
    EXPECT_EQ(records.texture(0, 0).filename, full("b.png"));
    // No pee file names arm, so its material keeps what the model gave it.
    EXPECT_EQ(records.texture(1, 0).filename, "old.png");
}

}  // namespace
}  // namespace engine
