// CSprite3D through scripts, as start-up places it in C_object: creation with and without a
// file, loading and its failures, mesh data from lists, bounds, bones, mesh lists and culling;
// clip playback, clip actions and clip preloads.
#include "Sprite3DBindingSupport.h"
#include "bindings/MathModule.h"
#include "script/BuiltinModules.h"
#include "animset/AnimFileCache.h"
#include "bindings/AnimSetBindings.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "sprite3d/Animation3D.h"
#include "bindings/ExtendModule.h"
#include "engine/base/ThreadTaskManager.h"
#include "script/BuiltinModules.h"
#include "script/PyRef.h"
#include "script/RefObject.h"
#include "engine/3d/Bone3D.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRenderEffects.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/TColorManager.h"
#include "bindings/BindingValues.h"
#include "effects/Effect3D.h"
#include "effects/EffectShaderCache.h"
#include "modfiles/ModCache.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/modfiles/ModFixtures.h"
#include "sprite3d/Animate3D.h"
#include "engine/renderer/Texture2D.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DCache.h"
#include "sprite3d/BonesMatsDataCache.h"
#include "sprite3d/FrameAnimCacheKey.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

TEST_F(Sprite3DBinding, MadeEmptyOrFromAFileAndAMissingFileLeavesADeadWrapper) {
    run("two = quad_model(os.path.join(folder, 'two.c3t'), [node('left', ['a']), node('right', ['b'])], parts=('a', 'b'))\n"
        "s = CSprite3D(two)\ne = CSprite3D()");
    ASSERT_NE(sprite("s"), nullptr);
    // A sprite without meshes answers an inverted box, with its minimum of 99999 above its maximum
    // of -99999. Merging any ordinary point into such a box replaces both ends.
    EXPECT_EQ(evalText("(type(s).__name__, s.GetMeshList(), e.GetMeshList(), e.GetAABB())"),
              "('CSprite3D', ['left', 'right'], [], (99999.0, 99999.0, 99999.0, -99999.0, -99999.0, -99999.0))");
    // The model's nodes become child sprites, and a child is handed to scripts as a CSprite3D, not
    // as a plain node.
    EXPECT_EQ(evalText("type(s.GetChildByName('left')).__name__"), "CSprite3D");
    EXPECT_EQ(evalLong("hasattr(s, 'AddChild') and hasattr(s, 'GetAABB')"), 1);
    // Started right before the constructor call, so the counts below belong to that one failure.
    CapturedErrors errors;
    run("dead = CSprite3D(os.path.join(folder, 'missing.c3b'))");
    // One failure leaves two lines, one from the constructor and one from the load beneath it.
    EXPECT_EQ(errors.count("CSprite3D init failed!: "), 1) << errors.joined();
    EXPECT_EQ(errors.count("3d initWithFile failed!"), 1) << errors.joined();
    EXPECT_EQ(sprite("dead"), nullptr);
    // The log may already hold this warning, so the check compares the count before and after the
    // call.
    const int warned = logCount("Warning: Sprite3D GetAABB failed!");
    EXPECT_EQ(evalText("dead.GetAABB()"), "None");
    EXPECT_EQ(logCount("Warning: Sprite3D GetAABB failed!") - warned, 1);
}

TEST_F(Sprite3DBinding, InitAndReloadAnswerWhetherTheModelLoaded) {
    run("one = quad_model(os.path.join(folder, 'one.c3t'), [node('only', ['a'])])\ne = CSprite3D()");
    // The tuple runs from left to right: GetName sees the model just loaded, and the failing x.obj
    // comes after it.
    EXPECT_EQ(evalText("(e.InitWithFile(one), e.GetName(), e.InitWithFile(os.path.join(folder, 'x.obj'), pixelFormat=2))"),
              "(1, 'only', 0)");
    // The file is overwritten under the same path, so the name tells where a load came from: only
    // means the cache, renamed means the disk. InitWithFile may answer from the cache, while
    // ReloadWithFile must not.
    run("quad_model(one, [node('renamed', ['a'])])");
    EXPECT_EQ(evalText("(e.InitWithFile(one), e.GetName())"), "(1, 'only')") << "the cache answers";
    EXPECT_EQ(evalText("(e.ReloadWithFile(one), e.GetName())"), "(1, 'renamed')") << "the file is read again";
    EXPECT_EQ(raised("e.InitWithFile(3)"), "TypeError");
}

TEST_F(Sprite3DBinding, BoundsByMeshNamesAndACustomBox) {
    run("two = quad_model(os.path.join(folder, 'bounds.c3t'), [node('left', ['a']), node('right', ['b'])], parts=('a', 'b'))\n"
        "s = CSprite3D(two)\ns.GetChildByName('right').SetPos(10, 0)");
    // Each quad spans -1 to 1 in x and y at z = 0. The right one stands at x = 10 and so covers 9
    // to 11, which makes the joint box run from -1 to 11.
    EXPECT_EQ(evalText("s.GetAABB()"), "(-1.0, -1.0, 0.0, 11.0, 1.0, 0.0)");
    EXPECT_EQ(evalText("s.GetAABB([], [])"), "(-1.0, -1.0, 0.0, 11.0, 1.0, 0.0)") << "empty lists as none";
    // A mesh named in both lists is kept: the include list wins, and only the right quad's box
    // comes back.
    EXPECT_EQ(evalText("s.GetAABB(includeList=['right'], excludeList=['right'])"), "(9.0, -1.0, 0.0, 11.0, 1.0, 0.0)");
    EXPECT_EQ(evalText("s.GetAABB(excludeList=['right'])"), "(-1.0, -1.0, 0.0, 1.0, 1.0, 0.0)");
    EXPECT_EQ(raised("s.GetAABB([3])"), "TypeError");
    // The custom box replaces the left quad's own bounds of -1 to 1. Joined with the right quad, 9
    // to 11 in x and -1 to 1 in y, it gives a minimum of (0, -1, 0) and a maximum of (11, 2, 2).
    run("s.GetChildByName('left').SetCustomLocalAABB(0, 0, 0, 2, 2, 2)");
    EXPECT_EQ(evalText("s.GetAABB()"), "(0.0, -1.0, 0.0, 11.0, 2.0, 2.0)");
    run("s.EnableCheckBoundingSphereVisible(True)");
    EXPECT_TRUE(sprite("s")->isSphereCulling());
    EXPECT_EQ(sprite("s")->getSphereRadius(), 0.0f) << "no mesh of its own: an empty box";
    // The two culling tests exclude each other, so turning the box test on turns the sphere test
    // off.
    run("s.EnableCheckAABBVisible(1, effectChild=1)");
    EXPECT_FALSE(sprite("s")->isSphereCulling());
}

TEST_F(Sprite3DBinding, BonesAttachNodesAndSkinnedMeshes) {
    // Only body names a bone. hat is a rigid mesh in the same file, so it shows up in the mesh
    // list but not in the skeleton mesh list.
    run("skel = {'id': 'root', 'skeleton': True, 'children': [{'id': 'dummy_hand'}]}\n"
        "p = quad_model(os.path.join(folder, 'bones.c3t'), [node('body', ['a'], bones=['root']), node('hat', ['b']), skel],"
        " parts=('a', 'b'), skinned=True)\ns = CSprite3D(p)");
    EXPECT_EQ(evalText("(s.GetBoneNameList(), s.GetSkeletonMeshList(), s.GetMeshList())"),
              "(['dummy_hand', 'root'], ['body'], ['body', 'hat'])");
    EXPECT_EQ(evalText("(type(s.GetAttachNode('dummy_hand')).__name__, s.GetAttachNode('nothing'))"), "('CNode', None)");
    // The attach node is made once for a bone and then reused. A new one for each call would lose
    // whatever a script had hung on the first.
    EXPECT_EQ(evalLong("s.GetAttachNode('dummy_hand') is s.GetAttachNode('dummy_hand')"), 1);
    EXPECT_EQ(evalText("(s.IsCastShadow(), s.IsReceiveShadow(), s.GetLightMask())"), "(0, 0, 0)");
}

TEST_F(Sprite3DBinding, SkinsAreAddedAndRemovedByIdWithThePixelFormatPutBack) {
    // Each skin file brings a bone of its own, top for the hat and back for the cape, so the bone
    // list shows whose bones are still in the skeleton.
    run("skel = lambda child: {'id': 'root', 'skeleton': True, 'children': [{'id': child}]}\n"
        "p = quad_model(os.path.join(folder, 'dressed.c3t'), [node('body', ['a'], bones=['root']), skel('hand')], skinned=True)\n"
        "hat = quad_model(os.path.join(folder, 'hat.c3t'), [node('hat', ['a'], bones=['top']), skel('top')], skinned=True)\n"
        "cape = quad_model(os.path.join(folder, 'cape.c3t'), [node('cape', ['a'], bones=['back']), skel('back')], skinned=True)\n"
        "s = CSprite3D(p)");
    // AddSkin changes the global default format while it loads with pixelFormat=3. The value is
    // noted first to show that it is put back.
    const int format = Texture2D::getDefaultAlphaPixelFormat();
    // The missing file answers 0 and adds nothing. In the expected list cape stands before hat,
    // although hat was added first.
    EXPECT_EQ(evalText("(s.AddSkin(hat, 1, pixelFormat=3), s.AddSkin(cape, 2), s.AddSkin('none.c3t', 3), s.GetMeshList())"),
              "(1, 1, 0, ['body', 'cape', 'hat'])");
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), format);
    // Removing id 1 takes the hat's mesh and its bone top with it, while the cape under id 2 keeps
    // both of its own.
    EXPECT_EQ(evalText("(s.RemoveSkin(1), s.GetMeshList(), sorted(s.GetBoneNameList()))"), "(None, ['body', 'cape'], ['back', 'hand', 'root'])");
    // The body and the model's own bones hand and root are no skin, so they outlast the removal of
    // all skins.
    EXPECT_EQ(evalText("(s.RemoveAllSkins(), s.GetMeshList(), sorted(s.GetBoneNameList()))"), "(None, ['body'], ['hand', 'root'])");
    // 256 is one past what an unsigned byte holds. It has to raise, because wrapping round would
    // turn it into id 0.
    EXPECT_EQ(raised("s.AddSkin(hat, 256)"), "OverflowError");
}

// Loads on worker 0: each request's callback appends (flag, user argument) to calls.
class Sprite3DAsync : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        run("import sys\ncalls = []\ndef done(ok, arg):\n    calls.append((ok, arg))\n"
            "m = quad_model(os.path.join(folder, 'async.c3t'), [node('body', ['a'])])\n"
            "old = quad_model(os.path.join(folder, 'old.c3t'), [node('old', ['a'])])");
    }
    // Frames until the script has seen count callbacks, then two more for any extra call.
    void waitForCalls(int count) {
        const std::string check = "len(calls) >= " + std::to_string(count);
        // EXPECT_TRUE only records a timeout, so the test goes on and its later checks show how
        // far the load got.
        EXPECT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong(check.c_str()) == 1; }));
        frames(2);
    }
};

TEST_F(Sprite3DAsync, AModelLoadsOnTheWorkerAndCallsBackOnceOnALaterFrame) {
    // The reference count is taken before the request for comparison afterwards. inside copies the
    // list straight after the call, which shows whether the callback ran within it.
    run("arg = ['mine']\nbefore = sys.getrefcount(arg)\ns = CSprite3D()\n"
        "s.InitWithFileAsync(m, None, None, done, arg)\ninside = list(calls)");
    waitForCalls(1);
    EXPECT_EQ(evalText("(inside, calls, calls[0][1] is arg, s.GetName(), s.GetMeshList())"),
              "([], [(1, ['mine'])], True, 'body', ['body'])");
    // calls still holds arg inside its recorded tuple, so it has to be emptied before the
    // reference counts can match.
    run("calls.clear()");
    EXPECT_EQ(evalLong("sys.getrefcount(arg) - before"), 0) << "the job let go of the argument";
    // The sprite was built from the one file m, so the cache holds a single entry.
    EXPECT_EQ(Sprite3DCache::getInstance()->keys().size(), 1u);

    // Cached with nothing to load: built inside the request, called back from the queue.
    run("t = CSprite3D(old)\nt.InitWithFileAsync(m, None, None, done, None)\ninside = (list(calls), t.GetMeshList())");
    waitForCalls(1);
    EXPECT_EQ(evalText("(inside, calls)"), "(([], ['body']), [(1, None)])");
}

TEST_F(Sprite3DAsync, DeadMethodsAndNoneCallNothingAndADroppedSpriteIsStillBuilt) {
    // Three requests that could go wrong: a method whose object is deleted before the load ends, a
    // callback of None, and a sprite the script drops at once. Only the last one may report.
    run("class Holder:\n    def cb(self, ok, arg):\n        calls.append(('holder', ok))\n"
        "h = Holder()\ns = CSprite3D()\ns.InitWithFileAsync(m, [], [], h.cb, None)\ndel h\n"
        "s.InitWithFileAsync(old, [], [], None, None)\n"
        "dropped = CSprite3D()\ndropped.InitWithFileAsync(m, [], [], done, 'last')\ndel dropped");
    // The request that reports was made last, so once its call arrives the two before it are
    // finished too, and a wrong call from Holder would already be in the list.
    waitForCalls(1);
    EXPECT_EQ(evalText("(calls, s.GetName())"), "([(1, 'last')], 'old')") << "requests complete in order";
}

TEST_F(Sprite3DAsync, AMissingModelCallsBackZeroAndKeepsTheOldMeshes) {
    CapturedErrors errors;
    run("s = CSprite3D(old)\ns.InitWithFileAsync('gone.c3t', None, None, done, 7)");
    // The failure is reported in two steps: the missing path during the request, and the failed
    // load only when the request completes. Hence the count of 0 just below, which becomes 1 after
    // the wait.
    EXPECT_EQ(errors.count("Sprite3D::initWithFileAsync modelPath file not found"), 1);
    EXPECT_EQ(errors.count("file load failed"), 0);
    waitForCalls(1);
    EXPECT_EQ(errors.count("file load failed"), 1);
    // A failed request passes 0 with the script's own argument and leaves the old mesh in place.
    EXPECT_EQ(evalText("(calls, s.GetMeshList())"), "([(0, 7)], ['old'])");
    // The reload form insists on a list here, whereas InitWithFileAsync accepted None in the same
    // place above.
    EXPECT_EQ(raised("s.ReloadWithFileAsync(m, None, [], done, None)"), "TypeError");
}

TEST_F(Sprite3DAsync, TwoSpritesOfOneUncachedModelBothLoadAndLeaveOneEntry) {
    // Both requests are made before a frame runs, so neither finds the model in the cache and both
    // have to load it.
    run("a = CSprite3D()\nb = CSprite3D()\na.InitWithFileAsync(m, [], [], done, 'a')\n"
        "b.InitWithFileAsync(m, [], [], done, 'b')");
    waitForCalls(2);
    EXPECT_EQ(evalText("(calls, a.GetMeshList(), b.GetMeshList())"), "([(1, 'a'), (1, 'b')], ['body'], ['body'])");
    const std::vector<std::string>& keys = Sprite3DCache::getInstance()->keys();
    ASSERT_EQ(keys.size(), 1u);
    // The sprite that completes first fills the cache and shares its vertex data with it. The
    // second keeps the data from its own load, and the cache entry is not replaced.
    EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteData(keys[0])->meshVertexDatas, sprite("a")->getMeshVertexDatas())
        << "the first completion's vertex datas";
    EXPECT_NE(sprite("b")->getMeshVertexDatas(), sprite("a")->getMeshVertexDatas());
}

TEST_F(Sprite3DAsync, EnableAsyncSendsInitWithFileToTheWorkerAndTellsOnAsyncDone) {
    // done is a list on the class, so it outlives each single sprite. inside is taken in the same
    // script run and shows the state before the worker could report back.
    run("class Spr(CSprite3D):\n    done = []\n"
        "    def OnAsyncDone(self, arg):\n        Spr.done.append((arg, self.GetMeshList()))\n"
        "s = Spr(old)\ns.EnableAsync(True, 'tag')\ninside = (s.InitWithFile(m), s.GetMeshList(), list(Spr.done))");
    EXPECT_EQ(evalText("inside"), "(1, [], [])") << "emptied, filled in later";
    // The wait is on the hook's own list, because InitWithFile has no callback to count.
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(Spr.done)") >= 1; }));
    frames(2);
    EXPECT_EQ(evalText("Spr.done"), "[('tag', ['body'])]");
    // One key comes from the constructor's load of old and the other from the worker's load of m.
    EXPECT_EQ(Sprite3DCache::getInstance()->keys().size(), 2u) << "the worker's read is cached";

    // A cached model is built inside the call, as without the flag.
    run("Spr.done.clear()\nt = Spr()\nt.EnableAsync(True)\ninside = (t.InitWithFile(m), t.GetMeshList())");
    frames(3);
    EXPECT_EQ(evalText("(inside, Spr.done)"), "((1, ['body']), [])");

    // A missing model still answers 1; the completion reports it and tells nothing.
    CapturedErrors errors;
    // The answer 1 only means that the request was taken. The old mesh is emptied at that moment,
    // and since the load fails nothing takes its place.
    run("u = Spr(old)\nu.EnableAsync(True, 'gone')\ninside = u.InitWithFile('gone.c3t')");
    EXPECT_EQ(evalLong("inside"), 1);
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return errors.count("file load failed") == 1; })) << errors.joined();
    frames(2);
    EXPECT_EQ(evalText("(Spr.done, u.GetMeshList())"), "([], [])");
    EXPECT_EQ(errors.count("3d initWithFile failed!"), 0) << "no synchronous read";
}

TEST_F(Sprite3DAsync, SkinsLoadOnTheWorkerAndAPresentOneAnswersAtOnce) {
    // The hat's file adds the bone top, so the check for top shows that the skeleton was extended
    // along with the mesh.
    run("skel = lambda child: {'id': 'root', 'skeleton': True, 'children': [{'id': child}]}\n"
        "p = quad_model(os.path.join(folder, 'wearer.c3t'), [node('body', ['a'], bones=['root']), skel('hand')], skinned=True)\n"
        "hat = quad_model(os.path.join(folder, 'ahat.c3t'), [node('hat', ['a'], bones=['top']), skel('top')], skinned=True)\n"
        "s = CSprite3D(p)\ns.AddSkinAsync(hat, 1, done, 'hat')\ninside = list(calls)");
    waitForCalls(1);
    EXPECT_EQ(evalText("(inside, calls, s.GetMeshList(), 'top' in s.GetBoneNameList())"),
              "([], [(1, 'hat')], ['body', 'hat'], True)");
    // No frame runs between this script and the check below, so all three callbacks came from
    // inside their calls: hat is already worn under id 1, hat is cached for t, and the last file
    // does not exist.
    run("calls.clear()\ns.AddSkinAsync(hat, 1, done, 'again')\ninside = list(calls)\n"
        "t = CSprite3D(p)\nt.AddSkinAsync(hat, 2, done, 'cached')\ns.AddSkinAsync('nothing.c3t', 3, done, 'none')");
    EXPECT_EQ(evalText("(inside, calls, t.GetMeshList())"),
              "([(1, 'again')], [(1, 'again'), (1, 'cached'), (0, 'none')], ['body', 'hat'])");
}

// Combining quads: ca and cb share a texture, cc has its own; shift moves by 10 along x.
class Sprite3DCombine : public Sprite3DAsync {
protected:
    void SetUp() override {
        Sprite3DAsync::SetUp();
        // C_math has to be installed before the script below can import CMatrix from it.
        ASSERT_NE(Python::installModule("C_math", PyInit_C_math), nullptr);
        // textured rewrites a model's materials on disk, as combining goes by texture. bad exists
        // but is no model, which is a different failure from a missing file. The 10 in shift is
        // element 12, the x translation.
        run("from C_math import CMatrix\n"
            "def textured(path, texture):\n"
            "    with open(path) as f:\n        d = json.load(f)\n"
            "    d['materials'] = [{'id': 'm', 'textures': [{'id': 't', 'filename': texture, 'type': 'DIFFUSE',"
            " 'wrapModeU': 'CLAMP', 'wrapModeV': 'CLAMP'}]}]\n"
            "    with open(path, 'w') as f:\n        json.dump(d, f)\n    return path\n"
            "ca = textured(quad_model(os.path.join(folder, 'ca.c3t'), [node('a', ['a'])]), 'wood.png')\n"
            "cb = textured(quad_model(os.path.join(folder, 'cb.c3t'), [node('b', ['a'])]), 'wood.png')\n"
            "cc = textured(quad_model(os.path.join(folder, 'cc.c3t'), [node('c', ['a'])]), 'stone.png')\n"
            "bad = os.path.join(folder, 'bad.c3t')\nopen(bad, 'w').write('not a model')\n"
            "shift = CMatrix()\nshift.SetValue((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1))\n"
            "s = CSprite3D(old)");
    }
    std::size_t meshCount() { return sprite("s")->getMeshes().size(); }
};

TEST_F(Sprite3DCombine, FilesBakeIntoOneMeshPerTextureAtTheirMatrices) {
    // ca and cb share wood.png, so two files become one mesh. With no combineMeshName given, its
    // name is none.
    EXPECT_EQ(evalText("(s.InitWithCombineFiles([ca, cb]), s.GetMeshList())"), "(1, ['none'])");
    EXPECT_EQ(meshCount(), 1u);
    ASSERT_NE(sprite("s")->getSkeleton(), nullptr) << "an empty skeleton";
    // With the empty name skipped, ca and cb fall together under wood.png and cc stays alone under
    // stone.png, which makes two meshes.
    EXPECT_EQ(evalLong("s.InitWithCombineFiles([ca, '', cb, cc], combineMeshName='floor')"), 1)
        << "an empty name is left out with its identity";
    EXPECT_EQ(meshCount(), 2u);
    // The None is left out of the list, so three entries come down to two for the two files:
    // identity for ca and shift for cb. Their quads cover -1 to 1 and 9 to 11 in x, hence the box
    // from -1 to 11.
    EXPECT_EQ(evalText("(s.InitWithCombineFiles([ca, cb], matrixs=[None, CMatrix(), shift]), s.GetAABB())"),
              "(1, (-1.0, -1.0, 0.0, 11.0, 1.0, 0.0))");
    EXPECT_EQ(Sprite3DCache::getInstance()->keys().size(), 4u) << "old and the three combined files";

    // The counts are compared before anything is changed: one matrix for two files answers 0 and
    // the mesh from the last good call stays.
    EXPECT_EQ(evalLong("s.InitWithCombineFiles([ca, cb], matrixs=[shift])"), 0);
    EXPECT_EQ(meshCount(), 1u) << "mismatched counts leave the sprite as it was";
    EXPECT_EQ(raised("s.InitWithCombineFiles([ca, 3])"), "TypeError");
    // A missing file is found only after the sprite was emptied, so this failure leaves no meshes,
    // unlike the mismatched counts above.
    EXPECT_EQ(evalText("(s.InitWithCombineFiles([ca, 'missing.c3t', cc]), s.GetMeshList())"), "(0, [])");
}

TEST_F(Sprite3DCombine, OnTheWorkerAFileListedTwiceIsPlacedTwiceAndAnyFailureGivesZero) {
    // The same file stands in the list twice with different matrices. Were it taken once, the box
    // below would not reach from -1 to 11.
    EXPECT_EQ(evalLong("s.InitWithCombineFilesAsync([ca, ca], done, 'twice', matrixs=[CMatrix(), shift])"), 1);
    EXPECT_EQ(meshCount(), 0u) << "emptied at the request";
    waitForCalls(1);
    EXPECT_EQ(evalText("(calls, s.GetMeshList(), s.GetAABB())"),
              "([(1, 'twice')], ['none'], (-1.0, -1.0, 0.0, 11.0, 1.0, 0.0))");
    EXPECT_EQ(meshCount(), 1u);

    // Three failures: a file that exists but cannot be read as a model, a file that is missing,
    // and a matrix count that does not fit. The first two call back with 0, while the last answers
    // 0 itself and must not call back.
    run("calls.clear()\ns.InitWithCombineFilesAsync([ca, bad, cc], done, 'bad')\n"
        "t = CSprite3D()\nt.InitWithCombineFilesAsync(['nothing.c3t'], done, 'none')\n"
        "mismatch = t.InitWithCombineFilesAsync([ca], done, 'never', matrixs=[shift, shift])");
    // Two calls are expected. The extra frames in waitForCalls would let a wrong third one, marked
    // never, show up.
    waitForCalls(2);
    EXPECT_EQ(evalText("(calls, mismatch, s.GetMeshList(), t.GetMeshList())"),
              "([(0, 'bad'), (0, 'none')], 0, [], [])");
}

TEST_F(Sprite3DBinding, MeshDataListsMustHoldWholeRecordsAndIndicesOfTheirVertices) {
    run("m = CSprite3D()");
    struct Case {
        const char* call;
        const char* answer;
    };
    // Without normals a vertex is five numbers, so 15 numbers make three vertices and 9 are no
    // whole number of records. With a single vertex only index 0 is valid, so 1 and 70000 are
    // refused, and so are empty lists.
    const Case cases[] = {
        {"m.InitWithMeshData([0, 0, 0, 0, 0,  1, 0, 0, 1, 0,  0, 1, 0, 0, 1], [0, 1, 2], None, meshName='tri')", "1"},
        {"m.InitWithMeshData([0, 0, 0, 0, 0, 1, 0, 0, 1], [0], None)", "0"},
        {"m.InitWithMeshData([0, 0, 0, 0, 0], [0, 1], None)", "0"},
        {"m.InitWithMeshData([0, 0, 0, 0, 0], [70000], None)", "0"},
        {"m.InitWithMeshData([], [], None)", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalText(c.call), c.answer) << c.call;
    EXPECT_EQ(evalText("m.GetMeshList()"), "['tri']") << "a refused list builds nothing";
    // With useNormal a vertex takes eight numbers, so these 24 are again three vertices.
    EXPECT_EQ(evalText("m.InitWithMeshData([0, 0, 0, 0, 1, 0, 0, 1,  1, 0, 0, 0, 1, 0, 1, 0,  0, 1, 0, 0, 1, 0, 0, 1], "
                       "[0, 1, 2], None, useNormal=1, meshName='lit')"),
              "1");
    // The box of the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0). Reading the records five numbers at
    // a time would pick up other positions.
    EXPECT_EQ(evalText("m.GetAABB()"), "(0.0, 0.0, 0.0, 1.0, 1.0, 0.0)");
    // The third argument takes a texture or None, and a number is neither.
    EXPECT_EQ(raised("m.InitWithMeshData([0, 0, 0, 0, 0], [0], 5)"), "TypeError");
}

class Sprite3DPlayback : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        // The listeners note which kind was called, a bound method or a plain function, so a test
        // can tell them apart in the shared list.
        run("skel = {'id': 'root', 'skeleton': True}\n"
            "clip = quad_model(os.path.join(folder, 'clip.c3t'), [node('body', ['a'], bones=['root']), skel],"
            " skinned=True, animations=slide_clip())\n"
            "s = CSprite3D(clip)\ncalls = []\n"
            "class Listener:\n    def heard(self, code, param): calls.append(('method', code, param))\n"
            "def plain(code, param): calls.append(('plain', code, param))");
    }
    // The sprite's per-frame update, as the scheduler runs it.
    void update(float dt) { sprite("s")->update(dt); }
    // Where the clip's contributions put the bone once the matrices are recomputed.
    float rootX() {
        Skeleton3D* skeleton = sprite("s")->getSkeleton();
        // The world matrix is stale until it is recomputed, so this has to come before the read.
        // Element 12 is the x translation of the column-major matrix.
        skeleton->updateBoneMatrix();
        return skeleton->getBoneByName("root")->getWorldMat().m[12];
    }
};

TEST_F(Sprite3DPlayback, PlayAnimTakesTheRangeOrTheWholeClip) {
    run("s.PlayAnim(clip, startTime=0.5)");
    // The pointer is kept for the whole test, so the checks below rely on later PlayAnim calls
    // changing this state and not replacing it.
    const Sprite3DClipState* clips = sprite("s")->getClipState();
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(clips->getStartFraction(), 0.5f);
    EXPECT_EQ(clips->getRangeFraction(), 0.5f) << "the rest of the clip";
    // Without a path the length is that of the playing clip; with one it is looked up. A file
    // without a clip answers 0.0 and does not raise.
    EXPECT_EQ(evalText("(s.GetAnimOriginalInterval(), s.GetAnimOriginalInterval(animPath=clip), "
                       "s.GetAnimOriginalInterval(animPath='none.c3t'))"),
              "(1.0, 1.0, 0.0)");
    // -1 stands for not given in both places, so the range starts at 0 and covers the whole clip
    // again.
    run("s.PlayAnim(clip, startTime=-1, duration=-1, loop=1)");
    EXPECT_EQ(clips->getStartFraction(), 0.0f);
    EXPECT_TRUE(clips->isLoop());
    run("s.GoToAnimTime(0.25)");
    EXPECT_EQ(evalText("s.GetCurAnimTime()"), "0.25");
    EXPECT_NEAR(rootX(), 0.25f, 1e-5f) << "the pose at that time";
    // The sign of the speed gives the direction. The getter hands back -2 and not the bare rate.
    run("s.SetAnimSpeed(-2)");
    EXPECT_EQ(evalText("s.GetAnimSpeed()"), "-2.0");
    EXPECT_TRUE(clips->isReverse());
    CapturedErrors errors;
    // Frames become seconds by dividing by the rate, so a rate of 0 is refused with an error line.
    run("s.PlayAnimWithFrames(clip, startFrame=6, endFrame=12, frameRate=0)");
    EXPECT_EQ(errors.count("frame rate 0 refused"), 1) << errors.joined();
    // Frames 6 and 12 at 30 a second are 0.2 s and 0.4 s. In the 1 s clip that is a start of 0.2
    // and a range of 0.2.
    run("s.PlayAnimWithFrames(clip, startFrame=6, endFrame=12, frameRate=30)");
    EXPECT_NEAR(clips->getStartFraction(), 0.2f, 1e-6f);
    EXPECT_NEAR(clips->getRangeFraction(), 0.2f, 1e-6f);
    run("s.PlayAnim('none.c3t')");
    EXPECT_NEAR(clips->getStartFraction(), 0.2f, 1e-6f) << "no clip: nothing happens";
}

TEST_F(Sprite3DPlayback, EndAndLoopCallbacksReachBoundMethodsAndFunctions) {
    run("listener = Listener()\ns.SetAnimCallback(listener.heard, 'p')\ns.PlayAnim(clip, loop=1)");
    // Three steps of 0.6 s come to 1.8 s in a clip of 1 s. The second step passes the end and
    // wraps, the third stays within the second round, so exactly one call is expected.
    for (int i = 0; i < 3; ++i) update(0.6f);
    EXPECT_EQ(evalText("calls"), "[('method', 1, 'p')]") << "a wrap calls back with 1";
    run("calls.clear()\ns.SetAnimCallback(plain, None)\ns.PlayAnim(clip)");
    // The end is reached in the second step. The third shows that a finished clip does not report
    // again.
    for (int i = 0; i < 3; ++i) update(0.6f);
    EXPECT_EQ(evalText("calls"), "[('plain', 0, None)]") << "the end calls back with 0";
    // The callback must not keep its object alive: once gone is deleted, the clip still plays to
    // its end but there is nobody left to call.
    run("calls.clear()\ngone = Listener()\ns.SetAnimCallback(gone.heard, 1)\ndel gone\nimport gc; gc.collect()\n"
        "s.PlayAnim(clip)");
    for (int i = 0; i < 3; ++i) update(0.6f);
    EXPECT_EQ(evalText("calls"), "[]") << "a collected instance is not called";
    // Setting None removes the callback, so playing to the end is silent from here on.
    run("s.SetAnimCallback(None, None)\ns.PlayAnim(clip)");
    for (int i = 0; i < 3; ++i) update(0.6f);
    EXPECT_EQ(evalText("calls"), "[]");
}

TEST_F(Sprite3DPlayback, ClipListsQualityPauseAndStop) {
    run("s.SetAnims([clip, 3, 'none.c3t'], loop=1)");
    const Sprite3DClipState* clips = sprite("s")->getClipState();
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(clips->getClips().size(), 1u) << "items that are no text or no clip are skipped";
    EXPECT_EQ(clips->getBoneBindingCount(), 0u) << "SetAnims alone binds nothing";
    // Two clips are listed but there is one binding, since both drive the same bone, root.
    run("s.PlayAnimEx([clip, clip])");
    EXPECT_EQ(clips->getClips().size(), 2u);
    EXPECT_EQ(clips->getBoneBindingCount(), 1u);
    EXPECT_EQ(raised("s.PlayAnimEx()"), "TypeError") << "a parse failure fails the call";
    EXPECT_EQ(raised("s.SetAnims([clip], startTime='x')"), "TypeError");
    // At 0.5 s the clip would put the root at x = 0.5. That it stays at 0 shows that the curves
    // were left out.
    run("s.SetAnimQuality(0)\ns.GoToAnimTime(0.5)");
    EXPECT_EQ(rootX(), 0.0f) << "quality 0 applies no curves";
    // Here the same jump does move the bone, so a rate of 0 from SetAnimFps does not hold back
    // GoToAnimTime.
    run("s.SetAnimQuality(2)\ns.SetAnimFps(0)\ns.GoToAnimTime(0.5)");
    EXPECT_NEAR(rootX(), 0.5f, 1e-5f);
    // Stopping also drops the clips, so the state is idle with an empty list and not merely
    // paused.
    run("s.PauseAnim()\ns.ResumeAnim()\ns.StopAnim()");
    EXPECT_TRUE(clips->getClips().empty());
    EXPECT_EQ(clips->getState(), Sprite3DClipState::kIdle);
}

// CAnimate3D over the sprite's slide clip (1 s, root x 0 -> 1).
class Animate3DBinding : public Sprite3DPlayback {
protected:
    void SetUp() override {
        Sprite3DPlayback::SetUp();
        run("from C_object import CAnimate3D");
    }
    // Null for a dead wrapper, so tests can use it to check that an action was not made.
    Animate3D* action(const char* variable) {
        Python::PyRef wrapper = eval(variable);
        return dynamic_cast<Animate3D*>(Python::liveRef(wrapper.get()));
    }
    // The (times, values) of a blend-shape index's curve in the action's clip.
    std::pair<std::vector<float>, std::vector<float>> keys(const char* variable, const std::string& target, int index) {
        // The lookup goes from target name to shape index to curve, and a gap at any step gives an
        // empty pair. The result is copied, so it stays valid when the script replaces the curve.
        const Animation3D::BlendShapeCurves* curves = action(variable)->getAnimation()->getBlendShapeCurves().find(target);
        if (!curves || !curves->count(index) || !curves->at(index)->weightCurve) return {};
        const AnimationCurve<1>& curve = *curves->at(index)->weightCurve;
        return {{curve.getKeytimes(), curve.getKeytimes() + curve.getCount()},
                {curve.getValues(), curve.getValues() + curve.getCount()}};
    }
    using Keys = std::pair<std::vector<float>, std::vector<float>>;
};

TEST_F(Animate3DBinding, CreatedWholeRangedOrByFramesWithSpeedWeightAndRoot) {
    // ranged asks for 2 s from 0.5 s on, but the clip ends at 1 s, so 0.5 s is left. frames covers
    // 15 frames, 0.5 s at 30 a second.
    run("whole = CAnimate3D(clip)\nranged = CAnimate3D(clip, fromTime=0.5, duration=2, weight=-2, subBoneRoot='root')\n"
        "frames = CAnimate3D.CreateWithFrames(clip, endFrame=15, weight=3)");
    EXPECT_EQ(evalText("(type(whole).__name__, whole.GetOriginalInterval(), ranged.GetOriginalInterval(), "
                       "frames.GetOriginalInterval(), type(frames).__name__)"),
              "('CAnimate3D', 1.0, 0.5, 0.5, 'CAnimate3D')");
    // The weight was given as -2, so the action keeps the amount without the sign.
    EXPECT_FLOAT_EQ(action("ranged")->getWeight(), 2);
    EXPECT_EQ(action("ranged")->getSubBoneRoot(), "root");
    EXPECT_FLOAT_EQ(action("frames")->getWeight(), 3);
    // Speed changes how long the action runs and not the length of the clip: 1 s at a speed of -2
    // takes 0.5 s, while the original interval stays 1.0.
    run("whole.SetSpeed(-2)");
    EXPECT_EQ(evalText("(whole.GetSpeed(), whole.GetOriginalInterval())"), "(-2.0, 1.0)");
    EXPECT_FLOAT_EQ(action("whole")->getDuration(), 0.5f);
    // The factory answers None when there is no clip or the frame rate is 0. The constructor
    // cannot do that and gives a dead wrapper, as the next test shows.
    EXPECT_EQ(evalText("(CAnimate3D.CreateWithFrames('none.c3t'), CAnimate3D.CreateWithFrames(clip, frameRate=0))"),
              "(None, None)");
    // dir sorts its result, and the filter keeps the names that start with a capital. The list is
    // exact, so a method added to the action or its base classes has to be added here too.
    EXPECT_EQ(evalText("[m for m in dir(CAnimate3D) if m[0].isupper()]"),
              "['AddBlendShapeKeys', 'Clone', 'CreateEmpty', 'CreateWithFrames', 'Destroy', 'EnableAsync', 'Entrust', "
              "'GetID', 'GetOriginalInterval', 'GetResState', 'GetSpeed', 'GetTag', 'IsDone', 'Reverse', 'SetSpeed', "
              "'SetTag', 'SetWeight', 'StartWithTarget', 'Step']")
        << "the own methods, the action set and the base set";
}

TEST_F(Animate3DBinding, ADeadActionAnswersNoneWithAWarning) {
    run("dead = CAnimate3D('none.c3t')");
    EXPECT_EQ(action("dead"), nullptr);
    for (const char* method : {"SetSpeed", "SetWeight"}) {
        SCOPED_TRACE(method);
        const std::string line = std::string("Warning: Animate3D ") + method + " failed!";
        // Each method warns under its own name, so the count is taken for each line before the
        // call.
        const int before = logCount(line);
        EXPECT_EQ(evalText(std::string("dead.") + method + "(2)"), "None");
        EXPECT_EQ(logCount(line) - before, 1);
    }
    EXPECT_EQ(evalText("dead.GetSpeed()"), "None");
}

TEST_F(Animate3DBinding, RunOnASpriteItMovesTheBonesAndPlaySubAnimRunsOne) {
    // The action is driven by hand, without the action manager. Half of the 1 s clip puts the root
    // at x = 0.5.
    run("a = CAnimate3D(clip)\na.StartWithTarget(s)\na.Step(0.5)");
    EXPECT_NEAR(rootX(), 0.5f, 1e-5f);
    run("s.RunAction(CAnimate3D(clip))");
    EXPECT_EQ(sprite("s")->getNumberOfRunningActions(), 1u);
    // PlaySubAnim runs as an action next to the one already running, which makes two. It does not
    // go through the sprite's own clip player, so that state is still null.
    run("s.PlaySubAnim(clip, weight=2, subBoneRoot='root')");
    EXPECT_EQ(sprite("s")->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(sprite("s")->getClipState(), nullptr) << "the sprite's own player stays unused";
    CapturedErrors errors;
    EXPECT_EQ(raised("s.PlaySubAnim('none.c3t')"), "TypeError") << "no clip is an argument error";
    EXPECT_EQ(sprite("s")->getNumberOfRunningActions(), 2u);
}

TEST_F(Animate3DBinding, BlendShapeKeysBecomeSortedPercentCurvesOverTheLastTime) {
    // The dictionary maps a time to shape indices and their weights. Times are divided by the last
    // one, 2.0, and weights become percent, so the key (2.0, 1.0) turns into (1, 100).
    run("e = CAnimate3D.CreateEmpty()\ne.AddBlendShapeKeys('face', {0.0: {3: 0.0}, 2.0: {3: 1.0}})");
    EXPECT_EQ(keys("e", "face", 3), (Keys{{0, 1}, {0, 100}}));
    EXPECT_EQ(evalText("e.GetOriginalInterval()"), "2.0");
    EXPECT_FLOAT_EQ(action("e")->getAnimation()->getDuration(), 2);

    // A single key at time 0 would mean dividing by 0, so the last time counts as 1. The interval
    // follows the latest call and falls from 2.0 to 1.0.
    run("e.AddBlendShapeKeys('face', {0.0: {1: 0.5}})");
    EXPECT_EQ(keys("e", "face", 1), (Keys{{0}, {50}})) << "a last time of 0 counts as 1";
    EXPECT_EQ(evalText("e.GetOriginalInterval()"), "1.0");

    // Times that fall in the dictionary's order are sorted; an index missing at a time is 0 there.
    run("e.AddBlendShapeKeys('mouth', {4.0: {1: 1.0}, 0.0: {1: 0.5, 2: 0.25}, 2.0: {2: 1.0}})");
    EXPECT_EQ(keys("e", "mouth", 1), (Keys{{0, 0.5f, 1}, {50, 0, 100}}));
    EXPECT_EQ(keys("e", "mouth", 2), (Keys{{0, 0.5f, 1}, {25, 100, 0}}));

    // A replaced curve is let go.
    AnimationCurve<1>* old = action("e")->getAnimation()->getBlendShapeCurves().find("mouth")->at(1)->weightCurve;
    // The test takes a reference of its own so that the curve outlives its replacement. The count
    // then falls by exactly the one the clip held.
    old->retain();
    const int held = old->getReferenceCount();
    run("e.AddBlendShapeKeys('mouth', {0.0: {1: 1.0}})");
    EXPECT_EQ(old->getReferenceCount(), held - 1);
    old->release();
    EXPECT_EQ(keys("e", "mouth", 1), (Keys{{0}, {100}}));

    // One dictionary has a number where the weights belong and the other a time that is no number.
    // Both must be refused before a curve is touched.
    EXPECT_EQ(raised("e.AddBlendShapeKeys('face', {0.0: 5})"), "TypeError");
    EXPECT_EQ(raised("e.AddBlendShapeKeys('face', {'a': {1: 1.0}})"), "TypeError");
    EXPECT_EQ(keys("e", "face", 1), (Keys{{0}, {50}})) << "a bad dictionary changes nothing";
}

// Clip preloads through C_extend, as a game calls them.
class ClipPreload : public Sprite3DPlayback {
protected:
    void SetUp() override {
        Sprite3DPlayback::SetUp();
        // The cache is shared by the whole process, so it is emptied here to make the first
        // request really read the file.
        Animation3DCache::getInstance()->removeAllAnimations();
        ASSERT_NE(Python::installModule("C_extend", PyInit_C_extend), nullptr);
        run("import C_extend, shutil, gc\ngot = []\ndef heard(flag, param): got.append((flag, param))");
    }
    void TearDown() override {
        Animation3DCache::getInstance()->removeAllAnimations();
        Sprite3DPlayback::TearDown();
    }
    // Frames until the script saw `count` callbacks.
    void waitForCallbacks(int count) {
        // A timeout ends only this helper. The calling test goes on, and its own checks then fail
        // as well.
        ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(got)") >= count; }));
    }
    // A clip's cache key is its path followed by #.
    std::string cacheKey(const char* variable) { return evalText(variable) + "#"; }
};

TEST_F(ClipPreload, AFileIsReadOnTheWorkerCachedAndCalledBackLaterWithItsParam) {
    // got is turned into text before any frame has run, so the empty list shows that the request
    // does not call back by itself.
    EXPECT_EQ(evalText("(C_extend.LoadAnimation3DAsync(clip, heard, 'p'), got)"), "(None, [])")
        << "never inside the call";
    waitForCallbacks(1);
    EXPECT_EQ(evalText("got"), "[(1, 'p')]");
    const Animation3D* cached = Animation3DCache::getInstance()->getAnimation(cacheKey("clip"));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getSourceName(), cacheKey("clip"));
    EXPECT_FLOAT_EQ(cached->getDuration(), 1);
    ASSERT_NE(cached->getBoneCurveByName("root"), nullptr);

    // Cached now: no read, still a later callback; None as param.
    EXPECT_EQ(evalText("(C_extend.LoadAnimation3DAsync(clip, heard, None), got)"), "(None, [(1, 'p')])");
    waitForCallbacks(2);
    EXPECT_EQ(evalText("got"), "[(1, 'p'), (1, None)]");
    // Getting the same object back shows that the second request did not read the clip again.
    EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(cacheKey("clip")), cached);
}

TEST_F(ClipPreload, AMissingFileLogsBothLinesAndCallsBackZero) {
    CapturedErrors errors;
    run("C_extend.LoadAnimation3DAsync('missing.c3t', heard, 'x')");
    // Checked before a frame has run: the missing path is reported by the request itself, and the
    // callback with 0 follows later.
    EXPECT_EQ(errors.count("Animation3DCache::loadAnimAsync file not found!"), 1) << errors.joined();
    waitForCallbacks(1);
    EXPECT_EQ(evalText("got"), "[(0, 'x')]");
    EXPECT_EQ(errors.count("Can not load animation3D!"), 1) << errors.joined();
    EXPECT_EQ(errors.count("engine::Animation3DCache::loadAnimAsyncTask"), 1) << errors.joined();
    EXPECT_EQ(Animation3DCache::getInstance()->size(), 0u);
}

TEST_F(ClipPreload, NoCallbackOrADeadInstanceStillCachesTheClipAndCallsNothing) {
    // other is a copy under its own path, so the request without a callback has its own cache
    // entry to prove that it ran. The two requests for clip differ only in whether their listener
    // is still alive.
    run("other = shutil.copy(clip, os.path.join(folder, 'other.c3t'))\n"
        "class Listener:\n    def heard(self, flag, param): got.append(('method', flag))\n"
        "live = Listener()\ngone = Listener()\n"
        "C_extend.LoadAnimation3DAsync(other, None, 'unused')\n"
        "C_extend.LoadAnimation3DAsync(clip, gone.heard, 1)\n"
        "del gone\ngc.collect()\n"
        "C_extend.LoadAnimation3DAsync(clip, live.heard, 2)");
    waitForCallbacks(1);
    // Three more frames give a call to the deleted listener, or one for the request without a
    // callback, time to show up.
    frames(3);
    EXPECT_EQ(evalText("got"), "[('method', 1)]") << "only the live instance is called";
    EXPECT_NE(Animation3DCache::getInstance()->getAnimation(cacheKey("other")), nullptr);
    EXPECT_NE(Animation3DCache::getInstance()->getAnimation(cacheKey("clip")), nullptr);
    // The param may be None but cannot be left out.
    EXPECT_EQ(raised("C_extend.LoadAnimation3DAsync(clip, heard)"), "TypeError");
}

TEST_F(ClipPreload, ARequestTheStoppingWorkerRefusesIsReportedAndCalledBackZeroOnce) {
    // The worker is stopped before the request, so the job is turned away instead of failing later
    // while it reads.
    ThreadTaskManager::getInstance()->getThreadTasks(0)->stop();
    CapturedErrors errors;
    // The weak reference watches the param without holding it. After del held, only the request
    // and later got can keep it alive.
    run("import weakref\nclass Param: pass\nheld = Param()\nprobe = weakref.ref(held)\n"
        "C_extend.LoadAnimation3DAsync(clip, heard, held)\ndel held");
    EXPECT_EQ(errors.count("worker 0 is stopping"), 1) << errors.joined();
    // Even a refused request owes its callback. It comes with 0, and the extra frames show that it
    // comes only once.
    waitForCallbacks(1);
    frames(3);
    EXPECT_EQ(evalText("[flag for flag, param in got]"), "[0]");
    // The chain has to run in this order: got lets go of the param, the collector runs, and only
    // then can the weak reference be empty.
    EXPECT_EQ(evalLong("got.clear() is None and gc.collect() >= 0 and probe() is None"), 1) << "the param is let go";
}

TEST_F(Sprite3DBinding, BlendShapeWeightsMustBeADict) {
    // Keys are shape indices and values are weights. An empty dictionary is accepted and so is
    // naming a mesh.
    run("one = quad_model(os.path.join(folder, 'shapes.c3t'), [node('only', ['a'])])\ns = CSprite3D(one)\n"
        "s.SetBlendShapes({0: 50.0})\ns.SetBlendShapes({}, meshName='only')");
    EXPECT_EQ(raised("s.SetBlendShapes([1, 2])"), "TypeError");
    EXPECT_EQ(raised("s.SetBlendShapes({'a': 1.0})"), "TypeError");
}

TEST_F(Sprite3DBinding, AnAnimationSetHandsItsModelOutAsCSprite3DAndPlaysClipsOnIt) {
    // The type has to be registered before the script can import CAnimSet from C_publicEx.
    bindings::RegisterAnimSetPyTypes();
    // The set shows box, a model without a clip, and its action line names clips, a second file
    // that carries one. A clip found on the model later can therefore only have come from the set.
    run("from C_publicEx import CAnimSet\n"
        "box = quad_model(os.path.join(folder, 'box.c3t'), [node('box', ['a'])])\n"
        "clips = quad_model(os.path.join(folder, 'clips.c3t'), [node('box', ['a'])], animations=slide_clip())\n"
        "head = 'AnimType 15\\nState box\\nSheets \\nArgs ' + box + '\\nBlend 0\\nVisible 1\\nPos 0 0\\n"
        "Scale 1 1\\nRot 0\\nOpacity 255\\nSize 0 0\\nAnchor 0.5 0.5\\nZ 0\\nAnimAction\\n'\n"
        "path = os.path.join(folder, 'model.ani')\n"
        "open(path, 'w').write('Version 0.3\\nhero\\n0 0 1 1 0 0\\n1 1\\n\\n' + head + '\\tChgSprite3D ' + clips + '\\nEnd\\n\\n')\n"
        "a = CAnimSet()\nok = a.InitWithFile(path)\nm = a.GetAnimByName('box')\n");
    // Asking twice gives the same wrapper, so a script can compare models by identity.
    EXPECT_EQ(evalText("(ok, type(m).__name__, m.GetMeshList(), a.GetAnimByName('box') is m)"),
              "(1, 'CSprite3D', ['box'], True)");
    Sprite3D* model = sprite("m");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getClipState(), nullptr) << "nothing played before the set plays";
    // The set plays in a running scene, as a game's would.
    Scene* scene = Scene::create();
    // The test holds the scene itself until the release at the end.
    scene->retain();
    scene->onEnter();
    Python::PyRef set = eval("a");
    scene->addChild(dynamic_cast<Node*>(Python::liveRef(set.get())));
    run("a.PlayAnim()");
    // No frames run here; the scene's action manager is stepped by hand so that the set's action
    // reaches the model.
    for (int i = 0; i < 2; ++i) sceneActionManager()->update(0.01f);
    ASSERT_NE(model->getClipState(), nullptr);
    ASSERT_EQ(model->getClipState()->getClips().size(), 1u);
    EXPECT_FLOAT_EQ(model->getClipState()->getClips()[0]->getDuration(), 1.0f) << "the 30-frame clip of the file";
    // The set is taken out before the scene exits and is released, and the script's references
    // follow. The parsed file is then dropped from the shared cache so that a later test does not
    // find it.
    scene->removeAllChildren();
    scene->onExit();
    scene->release();
    run("a = None\nm = None\n");
    extension::AnimFileCache::instance().clear();
}

// The colour, shader-code and texture rows hand their arguments, keywords and defaults over.
TEST_F(Sprite3DBinding, ColourShaderCodeAndTextureRowsReachTheNamedMeshes) {
    run("from C_object import CTextureCache, CImageObject, CShaderState\n"
        "img = CImageObject(); img.InitWithRawData(bytes([0, 255, 0, 255]) * 16, 4, 4, 32)\n"
        "png = os.path.join(folder, 'green.png'); img.SaveToFile(png, isToRGB=False)\n"
        "t = CTextureCache.GetInstance().AddImage(png)\n"
        "s = CSprite3D(quad_model(os.path.join(folder, 'fx.c3t'), [node('left', ['a']), node('right', ['b'])],"
        " parts=('a', 'b')))");
    Sprite3D* s = sprite("s");
    ASSERT_NE(s, nullptr);
    std::vector<Mesh*> meshes;
    // An empty name collects the meshes of every node. Their order is not relied on: left and
    // right are told apart by name below.
    Sprite3D::getMeshArrayByName(s, "", meshes, false);
    ASSERT_EQ(meshes.size(), 2u);
    Mesh* left = meshes[0]->getName() == "left" ? meshes[0] : meshes[1];
    Mesh* right = meshes[0] == left ? meshes[1] : meshes[0];
    auto* texture = bindings::engineObject<Texture2D>(eval("t").get());
    ASSERT_NE(texture, nullptr);

    // The flag belongs to the named mesh alone, so left becomes transparent. The call for right
    // with None is accepted and leaves it opaque and without the texture.
    EXPECT_EQ(evalText("(s.SetMeshTexture('left', t, transparent=1), s.SetMeshTexture('right', None))"),
              "(None, None)");
    EXPECT_EQ(left->getDiffuseTexture(), texture);
    EXPECT_TRUE(left->isTransparent());
    EXPECT_FALSE(right->isTransparent());
    EXPECT_NE(right->getDiffuseTexture(), texture);
    run("s.SetMeshTexture('right', t, inRenderQueue=1)");
    EXPECT_NE(right->getDiffuseTexture(), texture) << "the queued form leaves the mesh's own texture";

    EXPECT_EQ(evalText("s.SetSecondUVTexture(t, meshName='left')"), "None");
    ASSERT_NE(left->getMaterialObj(), nullptr);
    EXPECT_EQ(left->getMaterialObj()->getSecUVTexture(), texture);
    EXPECT_FLOAT_EQ(left->getMaterialObj()->getParams().lightAmount, 1.0f) << "the default factor";
    // Two calls in a row: the second takes the texture away again, yet the factor 0.25 and the
    // shader code set by the first are still there afterwards.
    run("s.SetSecondUVTexture(t, 0.25, colorCode='outColor.rgb *= 0.5;')\ns.SetSecondUVTexture(None)");
    EXPECT_FLOAT_EQ(right->getMaterialObj()->getParams().lightAmount, 0.25f) << "every mesh for no name";
    EXPECT_NE(right->getMaterialObj()->getSecUVShaderCode(), nullptr);

    CapturedErrors errors;
    // An unknown key is reported and does not raise. The code is put into the cache under its key
    // only after this.
    run("s.SetCustomShaderCode('fx.missing', meshName='left')");
    EXPECT_TRUE(errors.contains("do not exist shaderCode cache key:fx.missing"));
    ShaderCodeContainer::addShaderCodesToCache("fx.code", "", "", "", "outColor.rgb *= 0.5;\n", nullptr);
    run("s.SetCustomShaderCode('fx.code', meshName='left')");
    EXPECT_NE(left->getMaterialObj()->getCustomShaderCode(), nullptr);
    run("s.RemoveCustomShaderCode(meshName='left')");
    EXPECT_EQ(left->getMaterialObj()->getCustomShaderCode(), nullptr);
    // The shader-code cache is shared, so the test takes its entry out again.
    ShaderCodeContainer::clearCache();
    // The call with None and no mesh name does not clear the source that right has just got.
    // SetCustomEffect with u is a different path and gives left no uniform source.
    run("u = CShaderState()\ns.TransferShaderStateUniforms(u, meshName='right')\ns.TransferShaderStateUniforms(None)\n"
        "s.SetCustomEffect('left', None)\ns.SetCustomEffect('left', u)");
    EXPECT_EQ(right->getMaterialObj()->getUniformSource(), bindings::engineObject<ShaderState>(eval("u").get()));
    EXPECT_EQ(left->getMaterialObj()->getUniformSource(), nullptr);

    float values[36] = {};
    // The colour is stored for the three parts 1,0,2. body1=1 and body3=2 in the calls below ask
    // for exactly that, as body2 is left out and counts as 0.
    ASSERT_TRUE(TColorManager::getInstance()->addColor("pack/left", "1,0,2", values));
    EXPECT_EQ(evalText("(s.SetColorEffectEx('pack/left', body1=1, body3=2, mode=1, bloom=0.5), "
                       "s.SetColorEffect('pack/left', 'a.vsh', 'a.fsh', '', '', body1=1))"),
              "(None, None)");
    upload("");  // the render thread is idle afterwards
    const MeshRenderEffects* settings = left->getProxy()->getEffectSettings();
    // The mesh may have no settings at all, so the pointer is checked before the colour effect is
    // taken from it.
    const MeshColorEffect* effect = settings ? settings->colorEffect.get() : nullptr;
    ASSERT_NE(effect, nullptr) << "the colour parameters reached the left mesh";
    EXPECT_EQ(effect->mode, 1);
    EXPECT_FLOAT_EQ(effect->bloom, 0.5f);
    // SetColorEffect gave only body1=1, a combination that was never stored, and it must not add a
    // second key.
    EXPECT_EQ(TColorManager::getInstance()->getTColor("pack/left")->getCachedKeyCount(), 1u) << "key 1,0,2 only";
    // Each call leaves out a required argument, which must raise even where keywords are given.
    for (const char* bad : {"s.SetMeshTexture('left')", "s.SetColorEffectEx(body1=1)",
                            "s.SetColorEffect('a', 'b', 'c', 'd')", "s.SetSecondUVTexture()"})
        EXPECT_EQ(raised(bad), "TypeError") << bad;
}

TEST_F(Sprite3DBinding, ApplyModDressesAtOnceAndApplyModAsyncCallsBackOnceWithItsParams) {
    // The effect path is set to the test's folder, where glow.gfx is written, before fx.mod names
    // that file.
    Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath((folder_.string() + "/").c_str());
    ModManager::install();
    writeFile("glow.gfx", Eff3D::gfx_fixtures::gfxText(7, Eff3D::gfx_fixtures::header7(), {}));
    writeFile("fx.mod", "7 1" + mod_fixtures::k(mod_keys::kEffects) + "1" + mod_fixtures::k(mod_keys::kModelEffects) +
                            "1 glow.gfx 0 0 0 1000 0 0 0");
    run("s = CSprite3D(quad_model(os.path.join(folder, 'mod.c3t'), [node('body', ['a'])]))\n"
        "fx = os.path.join(folder, 'fx.mod')\ngot = []\n"
        "class Holder:\n    def done(self, *args): got.append(args)\nholder = Holder()\n");
    Sprite3D* s = sprite("s");
    ASSERT_NE(s, nullptr);
    enter("s");  // its updates run as on screen
    // Counts the effects hanging directly under the sprite, which is how an applied mod shows
    // itself here.
    auto effects = [s] {
        int count = 0;
        for (Node* child : s->getChildren()) count += dynamic_cast<Eff3D::Effect3D*>(child) ? 1 : 0;
        return count;
    };
    // An empty name is accepted by both forms and adds nothing, so the three calls leave one
    // effect.
    EXPECT_EQ(evalText("(s.ApplyMod(fx), s.ApplyMod(''), s.ApplyModAsync(''))"), "(None, None, None)");
    EXPECT_EQ(effects(), 1);
    // holder stays alive in the script, so its method can still be reached when the load
    // completes.
    run("s.ApplyModAsync(fx, callback=holder.done, callbackParams='x')");
    EXPECT_EQ(effects(), 1) << "nothing at once";
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(got)") > 0; }));
    frames(3);
    EXPECT_EQ(evalText("got"), "[(1, 'x')]");
    // Applying the mod again adds a second effect beside the first and does not replace it.
    EXPECT_EQ(effects(), 2);
    // The script keeps no name for this lambda, so the request itself has to hold it until the
    // call.
    run("s.ApplyModAsync(fx, callback=lambda *a: got.append(a))");
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(got)") > 1; }));
    EXPECT_EQ(evalText("got[1]"), "(1, None)") << "no params give None";
    EXPECT_EQ(raised("s.ApplyMod(1)"), "TypeError");
    // Both managers are shared state, so the effects' one is taken out and the loaded mods are
    // cleared for the tests that follow.
    Eff3D::ModManager::setInstance(nullptr);
    ModManager::getInstance()->clear();
}

// Captures leave the frame-animation cache through C_extend once no sprite shows them.
class FrameAnimCacheScript : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        ASSERT_NE(Python::installModule("C_extend", PyInit_C_extend), nullptr);
        run("import C_extend");
    }
    void TearDown() override {
        // The cache is a single shared object. It goes before the base class tears down, so no
        // captures carry over to the next test.
        Sprite3DFrameAnimCache::destroyInstance();
        Sprite3DBinding::TearDown();
    }
};

TEST_F(FrameAnimCacheScript, RemoveSprite3DFrameAnimCacheSparesHeldCapturesAndFitsLongKeys) {
    Sprite3DFrameAnimCache* cache = Sprite3DFrameAnimCache::getInstance();
    // 259 characters, more than the 255 of the plain key used beside it. The fitted form of this
    // name must not fall together with its own first 255 characters.
    const std::string longKey = std::string(255, 'k') + "tail";
    Sprite3DFrameDataGT* held = cache->getOrCreateFrameData("held", 1);
    // The extra reference is what marks the entry as in use, and it is the only difference between
    // held and the other entries.
    held->retain();  // a sprite shows it
    for (const std::string& key : {std::string("walk"), std::string("run"), fitFrameAnimCacheKey(longKey), std::string(255, 'k')})
        cache->getOrCreateFrameData(key, 1);
    cache->getBonesCache()->addBonesMatsData("bones", new BonesMatsData({"hip"}));  // the cache alone holds it
    cache->getBonesCache()->getBonesMatsData("bones")->release();
    // Lists the entries still present in a fixed order. A long key is shown by its character at
    // position 238 alone, which is k for the plain key of 255.
    const auto keys = [&] {
        std::vector<std::string> present;
        for (const std::string& key : {std::string("held"), std::string("walk"), std::string("run"),
                                       fitFrameAnimCacheKey(longKey), std::string(255, 'k')})
            if (cache->getFrameData(key)) present.push_back(key.size() > 8 ? key.substr(238, 1) : key);
        return present;
    };

    // The script passes the full 259 characters, so the call has to fit the key just as the
    // cache's user did, or it would not find the entry. held is named outright and still spared.
    run("C_extend.RemoveSprite3DFrameAnimCache('walk')\n"
        "C_extend.RemoveSprite3DFrameAnimCache(cacheKey='held')\n"
        "C_extend.RemoveSprite3DFrameAnimCache('k' * 255 + 'tail')");
    EXPECT_EQ(keys(), (std::vector<std::string>{"held", "run", "k"})) << "the long key's fitted entry went, not its head";
    EXPECT_EQ(cache->getBonesCache()->size(), 1u) << "a key leaves the bones alone";
    EXPECT_EQ(evalText("C_extend.RemoveSprite3DFrameAnimCache(3)"), "None") << "reported, not raised";
    EXPECT_EQ(keys(), (std::vector<std::string>{"held", "run", "k"})) << "a bad argument removes nothing";

    // Without a key everything goes that nobody else holds, and this form also empties the bones
    // cache, which a single key left alone.
    run("C_extend.RemoveSprite3DFrameAnimCache()");
    EXPECT_EQ(keys(), (std::vector<std::string>{"held"}));
    EXPECT_EQ(cache->getBonesCache()->size(), 0u);
    // Gives back the reference taken at the start, after the last check that depends on it.
    held->release();
}

}  // namespace
}  // namespace engine::testing
