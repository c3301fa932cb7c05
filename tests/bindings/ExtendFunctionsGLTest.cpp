// C_extend's cache, scene, bone and model-file functions from scripts, against the engine
// state they change or read.
#include "Sprite3DBindingSupport.h"
#include "engine/2d/Canvas.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/image/Image.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/TextureCache.h"
#include "script/BuiltinModules.h"
#include "script/ExtendObjectTypes.h"
#include "sprite3d/Animation3D.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/PurgeStepsNamed.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Prepares three model files: a plain quad, one skinned to a skeleton of root, hand and foot, and
// one with an animation clip. placed() puts a sprite at the window's centre, enlarged eight times,
// unless another x is given.
constexpr const char* kScene = R"(
import C_extend, os
from C_object import CNode, CCanvas, CScene, CDisplayLinkDirector
skel = {'id': 'root', 'skeleton': True, 'children': [{'id': 'hand'}, {'id': 'foot'}]}
plain_path = quad_model(os.path.join(folder, 'plain.c3t'), [node('q', ['a'])])
skin_path = quad_model(os.path.join(folder, 'skin.c3t'), [node('body', ['a'], bones=['root']), skel], skinned=True)
clip_path = quad_model(os.path.join(folder, 'clip.c3t'), [node('q', ['a'])], animations=slide_clip())
d = CDisplayLinkDirector.GetInstance()
w, h = d.GetWinSize()
def placed(path, parent, x=None):
    s = CSprite3D(path)
    s.SetPos(w / 2 if x is None else x, h / 2, 0)
    s.SetScale(8)
    parent.AddChild(s)
    return s
)";

class ExtendFunctions : public Sprite3DBinding {
protected:
    // The window size must be set before the script runs, because the script reads it once into w
    // and h; with 64 by 48 the centre is (32, 24). The module has to be installed before the
    // script imports it.
    void SetUp() override {
        Sprite3DBinding::SetUp();
        Director::getInstance()->setWinSize({64, 48});
        ASSERT_NE(Python::installModule("C_extend", PyInit_C_extend), nullptr);
        run(kScene);
    }
    // Script objects caught in cycles are collected first, so they let go of their native objects
    // before the animation cache is emptied and the base class shuts down.
    void TearDown() override {
        run("import gc; gc.collect()");
        Animation3DCache::getInstance()->removeAllAnimations();
        Sprite3DBinding::TearDown();
    }
    // Takes the name of a script variable, not a path: the variable's text is the key looked up in
    // the cache.
    bool spriteCached(const char* variable) {
        return Sprite3DCache::getInstance()->getSpriteData(evalText(variable)) != nullptr;
    }
};

TEST_F(ExtendFunctions, TheModuleHoldsItsFunctionsInTableOrder) {
    // A module's dictionary keeps the order in which names were added, so this checks the order as
    // well as the set. Adding, removing or moving a function means changing this list too.
    EXPECT_EQ(evalText("[k for k in vars(C_extend) if not k.startswith('__')]"),
              "['SetNodeForce2DRender', 'SetNodePosRoundUpInteger', 'Remove3DCacheData', 'LoadAnimation3DAsync', "
              "'RemoveEffect3DCacheData', 'SetEffect3DResPath', 'GetEffect3DResPath', 'AddShaderCodesToCache', "
              "'RemoveShaderCodesFromCache', 'Remove3DCacheShader', 'Remove2DCacheDataForEditor', "
              "'Get3DTrianglesAndBonesNum', 'GetSprite3DNum', 'GetSprite3DTriangleList', 'GetSprite3DMeshDatas', "
              "'IsOwnBySprite3D', 'Get3DFileType', 'Save3DToFile', 'ConnectNodeToCanvas', 'GetNodeConnectedCanvas', 'GetRootBoneList', "
              "'GetChildBonesListByName', 'RemoveSprite3DFrameAnimCache', 'BindGlobalBlendFuncSeparateType', "
              "'AddExecJob']");
}

TEST_F(ExtendFunctions, CachePurgesTakeOnlyWhatTheirFlagsName) {
    // The sprite is deleted at once, so its model data remains only through the cache. The
    // animation loads in the background and needs frames before it can be counted.
    run("s = CSprite3D(plain_path); del s\nC_extend.LoadAnimation3DAsync(clip_path, None, None)");
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [] { return Animation3DCache::getInstance()->size() == 1; }));
    ASSERT_TRUE(spriteCached("plain_path"));

    // Without arguments the call removes nothing. The steps then go from the narrowest flag to the
    // widest, each relying on what the one before left in the caches.
    run("C_extend.Remove3DCacheData()");
    EXPECT_TRUE(spriteCached("plain_path"));
    EXPECT_EQ(Animation3DCache::getInstance()->size(), 1u);
    run("C_extend.Remove3DCacheData(rmAnim3DCache=1)");
    EXPECT_TRUE(spriteCached("plain_path"));
    EXPECT_EQ(Animation3DCache::getInstance()->size(), 0u);
    run("C_extend.Remove3DCacheData(1, rmParticle3DCache=1)");
    EXPECT_FALSE(spriteCached("plain_path"));
    frames(1);  // the posted release of disabled effects and the particle record run harmlessly
    EXPECT_EQ(raised("C_extend.Remove3DCacheData('x')"), "TypeError");
}

TEST_F(ExtendFunctions, EffectPathAndShaderCodes) {
    struct Case {
        const char* call;
        const char* path;
    };
    // The cases build on each other. A missing slash at the end is added and an existing one is
    // not doubled; the number 5 is ignored, so the path from the case before remains; an empty
    // path stays empty instead of becoming "/".
    for (const Case c : {Case{"'fx/res'", "fx/res/"}, Case{"'done/'", "done/"}, Case{"5", "done/"}, Case{"''", ""}}) {
        EXPECT_EQ(evalText(std::string("C_extend.SetEffect3DResPath(") + c.call + ")"), "None") << c.call;
        EXPECT_EQ(evalText("C_extend.GetEffect3DResPath()"), c.path) << c.call;
    }
    // This function accepts whatever arguments it is given and still answers True, unlike
    // Remove3DCacheShader below, which refuses even one.
    EXPECT_EQ(evalText("(C_extend.RemoveShaderCodesFromCache(), C_extend.RemoveShaderCodesFromCache(1, 'x', k=2))"),
              "(True, True)");

    run("C_extend.AddShaderCodesToCache('glow', fragCode='gl_FragColor = vec4(1.0);', uniformShaderState=None)");
    ShaderCodeContainer* glow = ShaderCodeContainer::getShaderCodeFromCache("glow");
    ASSERT_NE(glow, nullptr);
    // The wrong state type must be noticed before anything is stored, so no entry may exist under
    // the name afterwards.
    EXPECT_EQ(raised("C_extend.AddShaderCodesToCache('bad', uniformShaderState=CNode())"), "TypeError");
    EXPECT_EQ(ShaderCodeContainer::getShaderCodeFromCache("bad"), nullptr);

    EXPECT_EQ(evalText("(C_extend.Remove3DCacheShader(), C_extend.RemoveEffect3DCacheData(force=1))"), "(None, None)");
    EXPECT_EQ(raised("C_extend.Remove3DCacheShader(1)"), "TypeError");
    frames(1);
    // The container is static, so "glow" would otherwise still be there for the following tests.
    ShaderCodeContainer::clearCache();
}

TEST_F(ExtendFunctions, EditorCacheRemovalOfFramesAndTextures) {
    // Puts a white 4 by 4 texture into the cache, with 4 * 4 * 4 = 64 bytes at four per pixel. The
    // image is released here once the cache has made its texture from it.
    auto addTexture = [] {
        Image* image = new Image();
        const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
        ASSERT_TRUE(image->initWithRawData(white.data(), white.size(), 4, 4, 8, false));
        ASSERT_NE(TextureCache::getInstance()->addImageFromImage(image, "editor-white"), nullptr);
        image->release();
    };
    // This local hides the fixture's frames() function for the rest of the test, so no engine
    // frame can be stepped by that name here.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    TextureCache* textures = TextureCache::getInstance();
    frames->addEmptyFrameIfNotExist("editor-frame", {4, 4});
    addTexture();
    const std::size_t texturesBefore = textures->getTextureCount();
    ASSERT_GE(frames->getFrameCount(), 1u);

    run("C_extend.Remove2DCacheDataForEditor(rmTextureCache=0)");
    EXPECT_EQ(frames->getFrameCount(), 0u);
    EXPECT_EQ(textures->getTextureCount(), texturesBefore);
    // The call before emptied the frames, so one is added again to show that the next call, with 0
    // as its first argument, keeps frames and clears only textures.
    frames->addEmptyFrameIfNotExist("editor-frame", {4, 4});
    run("C_extend.Remove2DCacheDataForEditor(0)");
    EXPECT_EQ(frames->getFrameCount(), 1u);
    EXPECT_EQ(textures->getTextureCount(), 0u);
    run("C_extend.Remove2DCacheDataForEditor()");
    EXPECT_EQ(frames->getFrameCount(), 0u);
}

TEST_F(ExtendFunctions, SceneStatisticsCountTheVisibleSpritesOfTheFlaggedCamera) {
    // Each sprite stands for one counting rule: "far" lies outside the view, one is under an
    // invisible node, and "inner" is a sprite inside a sprite. "inner" gets its position and scale
    // reset because it inherits both from "plain".
    run("scene = CScene()\nd.RunWithScene(scene)\n"
        "plain = placed(plain_path, scene)\n"
        "skinned = placed(skin_path, scene)\n"
        "far = placed(skin_path, scene, x=-100000)\n"
        "hidden = CNode(); hidden.SetVisible(False); scene.AddChild(hidden)\n"
        "placed(skin_path, hidden)\n"
        "inner = placed(plain_path, plain); inner.SetPos(0, 0, 0); inner.SetScale(1)\n");
    // One frame has to run before the counts are taken, so that the scene has been through a
    // drawing pass.
    frames(1);
    // In the frustum: plain, its child and skinned; far's bones count, the hidden subtree not.
    EXPECT_EQ(evalText("(C_extend.GetSprite3DNum(0, 1), C_extend.GetSprite3DNum(1, 1))"), "(3, 1)");
    // One root plus its two children makes three bones. Two skinned sprites are counted, so the
    // total is 6, and three visible quads of two triangles each make the other 6.
    const long bones = evalLong("len(C_extend.GetRootBoneList(skinned)) + len(C_extend.GetChildBonesListByName(skinned, 'root'))");
    EXPECT_EQ(evalText("C_extend.Get3DTrianglesAndBonesNum(1)"), "(6, " + std::to_string(2 * bones) + ")");
    EXPECT_EQ(bones, 3);
    // None means that no usable camera matches the flag, which differs from a count of zero.
    // Hiding the default camera gives the same answer.
    EXPECT_EQ(evalText("(C_extend.GetSprite3DNum(0, 0x4000), C_extend.Get3DTrianglesAndBonesNum(0x4000))"),
              "(None, None)");
    run("scene.GetDefaultCamera().SetVisible(False)");
    EXPECT_EQ(evalText("(C_extend.GetSprite3DNum(0, 1), C_extend.Get3DTrianglesAndBonesNum(1))"), "(None, None)");
    run("scene.RemoveAllChildrenWithCleanup(True)");
    frames(1);
}

TEST_F(ExtendFunctions, NodeSwitchesOwnershipAndCanvasLinks) {
    run("n = CNode(); child = CNode(); n.AddChild(child)\n"
        "C_extend.SetNodeForce2DRender(n, 1, recursive=1)\n"
        "C_extend.SetNodeForce2DRender(None, 1)\n"
        "C_extend.SetNodePosRoundUpInteger(n, 1, 1)\n"
        "canvas = CCanvas()");
    // The temporary reference ends with the expression, so the pointer relies on the script
    // variable to keep the node alive.
    auto node = [&](const char* variable) { return dynamic_cast<Node*>(Python::liveRef(eval(variable).get())); };
    ASSERT_NE(node("child"), nullptr);
    EXPECT_TRUE(node("n")->isForce2DRender());
    EXPECT_TRUE(node("child")->isForce2DRender());
    // Without the recursive argument the switch stops at "n", and the child keeps the value it got
    // from the earlier recursive call.
    run("C_extend.SetNodeForce2DRender(n, 0)");
    EXPECT_FALSE(node("n")->isForce2DRender());
    EXPECT_TRUE(node("child")->isForce2DRender());

    node("child")->setOwnBySprite3D(true);
    EXPECT_EQ(evalText("(C_extend.IsOwnBySprite3D(n), C_extend.IsOwnBySprite3D(child), C_extend.IsOwnBySprite3D(None))"),
              "(0, 1, None)");

    EXPECT_EQ(evalText("C_extend.GetNodeConnectedCanvas(n)"), "None");
    run("C_extend.ConnectNodeToCanvas(n, canvas, recursive=1)");
    EXPECT_EQ(node("child")->getConnectedCanvas(), node("canvas"));
    EXPECT_EQ(evalText("C_extend.GetNodeConnectedCanvas(child) is canvas"), "True");
    // Unlinking follows the same rule as linking: without recursive only "n" is cut loose, and the
    // child stays on the canvas.
    run("C_extend.ConnectNodeToCanvas(n, None)");
    EXPECT_EQ(evalText("(C_extend.GetNodeConnectedCanvas(n), C_extend.GetNodeConnectedCanvas(child) is canvas)"),
              "(None, True)");
    // A canvas made by the engine gets a wrapper of its own type.
    Canvas* made = Canvas::create();
    // This canvas has no script object yet, so reading the link has to create one, and it must
    // come out as CCanvas and not as a plain node type.
    node("n")->connectToCanvas(made, false);
    EXPECT_EQ(evalText("type(C_extend.GetNodeConnectedCanvas(n)).__name__"), "CCanvas");
    node("n")->connectToCanvas(nullptr, false);
    // The canvas functions raise on None or on a node that is no canvas, while
    // SetNodeForce2DRender and IsOwnBySprite3D above accept None quietly.
    for (const char* call : {"C_extend.ConnectNodeToCanvas(None, canvas)", "C_extend.ConnectNodeToCanvas(n, child)",
                             "C_extend.GetNodeConnectedCanvas(None)"})
        EXPECT_EQ(raised(call), "TypeError") << call;
}

TEST_F(ExtendFunctions, BoneListsOfASkeleton) {
    run("skinned = CSprite3D(skin_path)\nplain = CSprite3D(plain_path)");
    EXPECT_EQ(evalText("(C_extend.GetRootBoneList(skinned), C_extend.GetChildBonesListByName(skinned, 'root'))"),
              "(['root'], ['hand', 'foot'])");
    // A bone without children gives an empty list and an unknown name gives None, so a script can
    // tell the two apart. Arguments that are not 3D sprites give None as well.
    EXPECT_EQ(evalText("(C_extend.GetChildBonesListByName(skinned, 'hand'), C_extend.GetChildBonesListByName(skinned, 'x'))"),
              "([], None)");
    EXPECT_EQ(evalText("(C_extend.GetRootBoneList(None), C_extend.GetRootBoneList(CNode()), "
                       "C_extend.GetChildBonesListByName(None, 'root'))"),
              "(None, None, None)");
    EXPECT_EQ(evalText("C_extend.GetRootBoneList(plain)"), "[]") << "a loaded model always has a skeleton, here without bones";
}

TEST_F(ExtendFunctions, ModelFilesReadAsTrianglesTypesAndMeshData) {
    // Builds a copy of the quad with normals. The attribute is inserted second, so each record
    // must change to match, from x y z u v to x y z, 0 0 1, u v; the sum() call joins the four new
    // records into one flat list.
    run("import json\n"
        "lit = json.load(open(plain_path))\n"
        "lit['meshes'][0]['attributes'].insert(1, {'size': 3, 'type': 'GL_FLOAT', 'attribute': 'VERTEX_ATTRIB_NORMAL'})\n"
        "v = lit['meshes'][0]['vertices']\n"
        "lit['meshes'][0]['vertices'] = sum([v[i * 5:i * 5 + 3] + [0, 0, 1] + v[i * 5 + 3:i * 5 + 5] for i in range(4)], [])\n"
        "lit_path = os.path.join(folder, 'lit.c3t')\n"
        "json.dump(lit, open(lit_path, 'w'))");
    // The indices are resolved into one tuple per corner. The order 0, 1, 2, 0, 2, 3 repeats
    // vertices 0 and 2, so four vertices become six tuples.
    EXPECT_EQ(evalText("C_extend.GetSprite3DTriangleList(plain_path)"),
              "[(-1.0, -1.0, 0.0, 0.0, 0.0), (1.0, -1.0, 0.0, 1.0, 0.0), (1.0, 1.0, 0.0, 1.0, 1.0), "
              "(-1.0, -1.0, 0.0, 0.0, 0.0), (1.0, 1.0, 0.0, 1.0, 1.0), (-1.0, 1.0, 0.0, 0.0, 1.0)]");
    EXPECT_EQ(evalText("C_extend.GetSprite3DTriangleList(plain_path, getNormal=1) == C_extend.GetSprite3DTriangleList(plain_path)"),
              "True");
    // With the flag a corner has eight numbers, the normal standing between position and UV.
    // Without it the normal is left out, though the file has one, and five numbers remain.
    EXPECT_EQ(evalText("(C_extend.GetSprite3DTriangleList(lit_path, 1)[1], len(C_extend.GetSprite3DTriangleList(lit_path)[1]))"),
              "((1.0, -1.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0), 5)");
    // A file that cannot be read gives an empty list, and an argument that is not a path gives
    // None.
    EXPECT_EQ(evalText("(C_extend.GetSprite3DTriangleList(os.path.join(folder, 'none.c3t')), C_extend.GetSprite3DTriangleList(5))"),
              "([], None)");

    // Each variant starts from a fresh copy of the plain model and changes only top-level keys.
    // The 'skin' key decides the type even with an empty list, and with neither meshes nor
    // animations the answer is an empty string, the same as for a missing file.
    run("def variant(name, change):\n"
        "    model = json.load(open(plain_path))\n"
        "    change(model)\n"
        "    path = os.path.join(folder, name)\n"
        "    json.dump(model, open(path, 'w'))\n"
        "    return path\n"
        "kinds = [variant('still.c3t', lambda m: m.pop('animations')), variant('skinned.c3t', lambda m: m.update(skin=[])),\n"
        "         variant('moves.c3t', lambda m: m.pop('meshes')), clip_path, os.path.join(folder, 'none.c3b'),\n"
        "         variant('bare.c3t', lambda m: [m.pop('meshes'), m.pop('animations')])]");
    EXPECT_EQ(evalText("[C_extend.Get3DFileType(p) for p in kinds]"),
              "['model', 'skin', 'animation', 'model_animation', '', '']");

    run("md = C_extend.GetSprite3DMeshDatas(plain_path)");
    EXPECT_EQ(evalText("md['meshes'][0]['vertices'] == [float(f) for f in json.load(open(plain_path))['meshes'][0]['vertices']]"),
              "True");
    EXPECT_EQ(evalText("([n['id'] for n in md['nodes']], md['meshes'][0]['parts'][0]['indices'], md['materials'][0]['id'])"),
              "(['q'], [0, 1, 2, 0, 2, 3], 'm')");
    EXPECT_EQ(evalText("(C_extend.GetSprite3DMeshDatas(os.path.join(folder, 'none.c3t')), "
                       "[n['skeleton'] for n in C_extend.GetSprite3DMeshDatas(skin_path, isExtraSkin=1)['nodes']])"),
              "(None, [False, True])");
    // A wrong argument type raises here, whereas GetSprite3DTriangleList answers None for the same
    // 5.
    EXPECT_EQ(raised("C_extend.GetSprite3DMeshDatas(5)"), "TypeError");
    EXPECT_EQ(evalText("C_extend.BindGlobalBlendFuncSeparateType(2)"), "None");
    EXPECT_EQ(raised("C_extend.BindGlobalBlendFuncSeparateType('x')"), "TypeError");
}


TEST_F(ExtendFunctions, The3DTypesJoinCObjectInTheirOrder) {
    std::string order = "[";
    // Turns the native order table into the text of a Python list, so the script compares against
    // the table itself and not against a second copy of it.
    for (int i = 0; i < Python::kExtendObjectTypeCount; ++i)
        order += std::string(i ? ", '" : "'") + Python::kExtendObjectTypeOrder[i] + "'";
    run("import C_object\norder = " + order + "]");
    // Names that the module does not have are filtered out, so this line checks order alone. The
    // next one makes sure that the listed types are really present.
    EXPECT_EQ(evalText("[n for n in vars(C_object) if n in order] == [n for n in order if hasattr(C_object, n)]"), "True");
    EXPECT_EQ(evalText("[n for n in ('CSprite3D', 'CBillBoard', 'CAnimate3D', 'CSpotLight', 'CEffect3D', 'CSortSprite3D', "
                       "'CMaterialObj', 'CEditableSprite3D') if not hasattr(C_object, n)]"),
              "[]");
}

TEST_F(ExtendFunctions, TheDirectorsPurgeStepEmptiesTheModelCacheAndShaderCodes) {
    run("s = CSprite3D(plain_path); del s\nC_extend.AddShaderCodesToCache('purged', fragCode='x')");
    ASSERT_TRUE(spriteCached("plain_path"));
    ASSERT_NE(ShaderCodeContainer::getShaderCodeFromCache("purged"), nullptr);
    // The module's step empties the model cache; the shader codes' own step empties theirs.
    for (const char* name : {"3D caches", "shader codes"}) {
        SCOPED_TRACE(name);
        // The registered steps are found by name and run one at a time, not through a full purge
        // by the director, so the test can go on using the engine afterwards.
        const auto steps = purgeStepsNamed(name);
        ASSERT_EQ(steps.size(), 1u) << "added once, however often the module is made";
        EXPECT_EQ(steps[0].order, 14);
        steps[0].step(true);
    }
    EXPECT_FALSE(spriteCached("plain_path"));
    EXPECT_EQ(ShaderCodeContainer::getShaderCodeFromCache("purged"), nullptr);
    frames(1);
}

TEST_F(ExtendFunctions, Save3DToFileWritesAModelDictionaryBack) {
    // written() lists matching files in sorted order, so "c3b" comes before "c3t" in the results.
    // diff() walks two dictionaries and returns one line per differing value with its path, so a
    // failure names the exact spot; lists of unequal length are reported as a whole.
    run("from C_object import CEditableSprite3D\n"
        "import copy\n"
        "md = CEditableSprite3D(skin_path).GetMeshData()\n"
        "out = lambda name: os.path.join(folder, name)\n"
        "def written(prefix): return sorted(n for n in os.listdir(folder) if n.startswith(prefix))\n"
        "def diff(a, b, path=''):\n"
        "    if isinstance(a, dict) and isinstance(b, dict):\n"
        "        return [d for k in sorted(set(a) | set(b)) for d in diff(a.get(k), b.get(k), path + '.' + k)]\n"
        "    if isinstance(a, list) and isinstance(b, list) and len(a) == len(b):\n"
        "        return [d for i in range(len(a)) for d in diff(a[i], b[i], path + '[%d]' % i)]\n"
        "    return [] if a == b else ['%s: %r != %r' % (path, a, b)]\n");
    // A path that does not exist yet is written as given, plain text and binary alike.
    EXPECT_EQ(evalText("(C_extend.Save3DToFile(out('saved'), 'c3t', md), C_extend.Save3DToFile(out('saved'), 'C3B', md))"),
              "(1, 1)");
    EXPECT_EQ(evalText("written('saved')"), "['saved.c3b', 'saved.c3t']");
    // The skinned node's bones come along, so the skeleton is written and read back as one; the
    // export's materials keep their own shininess.
    EXPECT_EQ(evalText("md['nodes'][0]['bones']"),
              "[{'node': 'root', 'transform': [1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, "
              "0.0, 1.0]}]");
    // The shininess is the one value allowed to differ: the file reads back as 2.0 while the
    // dictionary from the sprite holds 0.0.
    EXPECT_EQ(evalText("[diff(C_extend.GetSprite3DMeshDatas(out(n)), md) for n in written('saved')]"),
              "[['.materials[0].shininess: 2.0 != 0.0'], ['.materials[0].shininess: 2.0 != 0.0']]");
    // Shininess is set to 2.0 so the known difference vanishes and the result must be empty. The
    // bone matrix gets a 2 in its first place, as an identity matrix could also come from a
    // default. "expected" is copied before saving, so a change made to the dictionary by the save
    // would show up.
    run("boned = copy.deepcopy(md); boned['materials'][0]['shininess'] = 2.0\n"
        "boned['nodes'][0]['bones'] = [{'node': 'root', 'transform': [2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]\n"
        "expected = copy.deepcopy(boned)\n"
        "C_extend.Save3DToFile(out('boned'), 'c3t', boned); C_extend.Save3DToFile(out('boned'), 'c3b', boned)");
    EXPECT_EQ(evalText("[diff(C_extend.GetSprite3DMeshDatas(out(n)), expected) for n in written('boned')]"), "[[], []]");
    // The compact form reads back with the same structure.
    EXPECT_EQ(evalText("C_extend.Save3DToFile(out('small'), 'c3b', md, compress=1)"), "1");
    // Only indices and sizes are compared for the compact form. The 52 floats are four vertices of
    // 13 each.
    EXPECT_EQ(evalText("[(m['parts'][0]['indices'], len(m['vertices'])) for m in C_extend.GetSprite3DMeshDatas(out('small.c3b'))['meshes']]"),
              "[([0, 1, 2, 0, 2, 3], 52)]");

    CapturedErrors errors;
    // "broken" has an attribute without a name, and "keep.c3t" already exists with other content,
    // so a save that fails halfway would be seen to damage it.
    run("with open(out('keep.c3t'), 'w') as f: f.write('old')\n"
        "broken = copy.deepcopy(md); broken['meshes'][0]['attributes'][1]['attribute'] = None");
    EXPECT_EQ(evalText("[C_extend.Save3DToFile(out('bad'), t, md) for t in ('c3b ', 'xyz', '')]"), "[0, 0, 0]");
    for (const char* format : {"'c3b '", "'xyz'", "''"})
        EXPECT_EQ(errors.count(std::string("ERROR: Save3DToFile: found format ") + format +
                               ", expected \"c3t\" or \"c3b\" (or \"C3T\", \"C3B\"), py stack:"),
                  1)
            << format << errors.joined();
    EXPECT_EQ(evalText("C_extend.Save3DToFile(out('none/lost'), 'c3t', md)"), "0");
    // The path is given without an extension, but the line shows the name that would have been
    // written, with ".c3t" added.
    EXPECT_EQ(errors.count("ERROR: Save3DToFile: " + evalText("out('none/lost')") +
                           ".c3t was not written (a folder that is not there, or records the file cannot hold), py "
                           "stack:"),
              1)
        << errors.joined();
    // The bad record must be found before the existing file is touched: the file still reads
    // 'old'. The listing below also shows that no partial or extra file is left beside it.
    EXPECT_EQ(evalText("(C_extend.Save3DToFile(out('keep'), 'c3t', broken), open(out('keep.c3t')).read())"), "(0, 'old')");
    EXPECT_EQ(errors.count("Save3DToFile: meshes[0].attributes[1].attribute is not an attribute name"), 1) << errors.joined();
    EXPECT_EQ(evalText("(written('bad'), written('keep'))"), "([], ['keep.c3t'])");
    // A list in place of the model dictionary is a calling error, so it raises instead of
    // answering 0, and no file is created.
    EXPECT_EQ(raised("C_extend.Save3DToFile(out('list'), 'c3t', [md])"), "TypeError");
    EXPECT_EQ(evalText("written('list')"), "[]");
}

}  // namespace
}  // namespace engine::testing
