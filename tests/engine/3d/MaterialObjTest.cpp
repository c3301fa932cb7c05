// Material objects on the game thread: setter storage and change tracking, the pass chain with its
// automatic outline and ground-shadow passes, and cloning.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/3d/MaterialObj.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

// Drives single materials and short chains through their setters and reads back the parameter
// block, the change counter and the links between passes. Setters write into the block and,
// depending on their kind, move the counter; a chain walk then carries counter and uniform changes
// from later passes to the head. Outline and ground-shadow passes are made by setters on the head
// and linked into the same chain as materials attached by hand, so the tests tell the two kinds
// apart by the auto-pass mark. Materials such a pass may hold must live on the heap, because the
// pass can still refer to them after its head is gone.
constexpr Rgba8 kBlack{0, 0, 0, 255};

TEST(MaterialObj, StartsWithTheDefaultBlockAndCounterOne) {
    MaterialObj material;
    const MaterialParamData& p = material.getParams();
    // The counter starts at 1 and not 0, and the material is dirty before any setter ran. The
    // expected counts in the tests below build on this 1.
    EXPECT_EQ(material.getChangeCount(), 1);
    EXPECT_TRUE(material.isDirty());
    EXPECT_EQ(material.getTypeFlags(), MaterialObj::kTypeOrdinary);
    EXPECT_EQ(p.albedoColor, (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(p.metallicChannel, (Rgba8{255, 0, 0, 0}));
    EXPECT_FLOAT_EQ(p.specular, 0.5f);
    EXPECT_FLOAT_EQ(p.roughness, 1.0f);
    EXPECT_EQ(p.blendSrc, 770u);
    EXPECT_EQ(p.blendDst, 771u);
    EXPECT_EQ(p.cullFaceMode, 1029u);
    EXPECT_EQ(p.depthFunc, 513u);
    EXPECT_EQ(p.depthTest, 1);
    EXPECT_EQ(p.cullFaceEnabled, 1);
    EXPECT_EQ(p.albedoUseModelTex, 1);
    EXPECT_EQ(p.normalUseModelTex, 1);
    EXPECT_FALSE(material.isPbrUsed());
}

// Each dirty-on-change setter: the first call with a new value moves the counter once, a repeat
// of the same value moves nothing; no-dirty setters never move it.
TEST(MaterialObj, DirtyOnChangeSettersMoveTheCounterOnlyForNewValues) {
    // One setter call with fixed arguments; it is run twice on the same material, so it must not
    // depend on earlier state.
    struct Case {
        const char* name;
        std::function<void(MaterialObj&)> set;
        int bumps;  // on the first call
    };
    // Entries with 0 fall into two groups. Some pass what the block already holds, such as blend
    // 770/771 or cull mode 7, which maps to the default face 1029. The last three belong to
    // setters that leave the counter alone.
    const std::vector<Case> cases = {
        {"alphaTest", [](MaterialObj& m) { m.enableAlphaTest(true); }, 1},
        {"fog", [](MaterialObj& m) { m.enableFog(true); }, 1},
        {"depthTest", [](MaterialObj& m) { m.setDepthTestEnabled(false); }, 1},
        {"depthTest same", [](MaterialObj& m) { m.setDepthTestEnabled(true); }, 0},
        {"forceDepthWrite", [](MaterialObj& m) { m.setForceDepthWrite(true); }, 1},
        {"cull", [](MaterialObj& m) { m.setCullFaceEnabled(false); }, 1},
        {"cull mode", [](MaterialObj& m) { m.setCullFaceMode(1); }, 1},
        {"cull mode back", [](MaterialObj& m) { m.setCullFaceMode(7); }, 0},
        {"blend", [](MaterialObj& m) { m.setBlendFunc(1, 1); }, 1},
        {"blend same", [](MaterialObj& m) { m.setBlendFunc(770, 771); }, 0},
        {"2D queue", [](MaterialObj& m) { m.setForce2DQueue(true); }, 1},
        {"prior draw", [](MaterialObj& m) { m.enablePriorDraw(300); }, 1},
        {"stencil", [](MaterialObj& m) { m.setStencilBufferFlag(true); }, 1},
        {"env ambient", [](MaterialObj& m) { m.enableEnvAffectAmbient(false, 0.5f); }, 1},
        {"env ambient same", [](MaterialObj& m) { m.enableEnvAffectAmbient(false, 1.0f); }, 0},
        {"diffuse mode", [](MaterialObj& m) { m.setDiffuseMode(0); }, 1},  // pbrUsed changes
        {"specular mode", [](MaterialObj& m) { m.setSpecularMode(2); }, 1},
        {"sync transparent", [](MaterialObj& m) { m.syncTransparent(true); }, 1},
        {"omit premultiplied", [](MaterialObj& m) { m.setBlendFuncOmitPremultipliedAlpha(true); }, 0},
        {"transparent setting", [](MaterialObj& m) { m.enableTransparentSetting(true); }, 0},
        {"material type", [](MaterialObj& m) { m.setMaterialType(33); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh material for each case, so the count starts at 1 and no setter sees values left
        // by another.
        MaterialObj material;
        c.set(material);
        EXPECT_EQ(material.getChangeCount(), 1 + c.bumps);
        // The same value again: the total has to stay where the first call left it.
        c.set(material);
        EXPECT_EQ(material.getChangeCount(), 1 + c.bumps);
    }
}

TEST(MaterialObj, AlwaysDirtySettersMoveTheCounterOnEveryCall) {
    MaterialObj material;
    // The white colour with the model texture is the default already, so these two calls show that
    // the counter moves even when nothing differs.
    material.setAlbedoParams(true, nullptr, Rgba8{255, 255, 255, 255});
    material.setAlbedoParams(true, nullptr, Rgba8{255, 255, 255, 255});
    material.setMetallicParams(0.0f, 0.5f, nullptr, Rgba8{255, 0, 0, 0});
    material.setRoughnessParams(1.0f, nullptr, Rgba8{255, 0, 0, 0});
    material.setNormalTexture(nullptr, 1.0f, true);
    material.setSecUVTexture(nullptr, 1.0f);
    // Six calls on top of the starting 1 give 7.
    EXPECT_EQ(material.getChangeCount(), 7);
    EXPECT_TRUE(material.isPbrUsed());
}

TEST(MaterialObj, StoredValuesFollowTheirMappings) {
    MaterialObj material;
    material.enablePriorDraw(300);
    // The order is kept in one byte: 300 - 256 = 44, so orders above 255 wrap around.
    EXPECT_EQ(material.getParams().priorDrawOrder, 44);
    // Each row holds the mode passed in, the face stored in the block and the mode read back. An
    // unknown mode such as 7 falls back to the face of mode 0 and also reads back as 0, not as 7.
    const struct {
        std::uint8_t mode;
        std::uint32_t face;
        std::uint8_t back;
    } faces[] = {{7, 1029, 0}, {0, 1029, 0}, {1, 1028, 1}, {2, 1032, 2}};
    for (const auto& f : faces) {
        material.setCullFaceMode(f.mode);
        EXPECT_EQ(material.getParams().cullFaceMode, f.face) << int(f.mode);
        EXPECT_EQ(material.getCullFaceMode(), f.back) << int(f.mode);
    }
    material.setMaterialType(33);
    // The type does not read back as the number passed in: 33 ends up as flag value 2.
    EXPECT_EQ(material.getTypeFlags(), 2u);
    material.setAlbedoParams(false, nullptr, Rgba8{1, 2, 3, 4});
    EXPECT_EQ(material.getParams().albedoUseModelTex, 0);
    EXPECT_EQ(material.getParams().albedoColor, (Rgba8{1, 2, 3, 4}));
}

TEST(MaterialObj, TransparentIsRefusedUntilTheSettingIsEnabled) {
    testing::CapturedErrors errors;
    MaterialObj material;
    // A refused call logs once and leaves both the value and the counter untouched.
    material.setTransparent(true);
    EXPECT_EQ(errors.count("Can not SetTransparent to this Material because is Not Enabled TransparentSetting!"), 1);
    EXPECT_EQ(material.getParams().transparent, 0);
    EXPECT_EQ(material.getChangeCount(), 1);
    // Enabling the setting does not move the counter, so the step from 1 to 2 below belongs to
    // setTransparent alone.
    material.enableTransparentSetting(true);
    material.setTransparent(true);
    EXPECT_EQ(material.getParams().transparent, 1);
    EXPECT_EQ(material.getChangeCount(), 2);
}

TEST(MaterialObj, NullParaboloidMapIsLoggedAndStillStoresTheMix) {
    testing::CapturedErrors errors;
    MaterialObj material;
    // The null texture does not end the call early: the mix is stored and the counter moves from 1
    // to 2, with the map left null.
    material.setEnvDualParaboloidMap(nullptr, 0.25f);
    EXPECT_TRUE(errors.contains("ERORR:You set a null tex in MaterialObj::setEnvDualParaboloidMap. Should fix it!"));
    EXPECT_FLOAT_EQ(material.getParams().envMix, 0.25f);
    EXPECT_EQ(material.getEnvParaboloidMap(), nullptr);
    EXPECT_EQ(material.getChangeCount(), 2);
}

// A material an automatic pass holds: the pass is released into the delete queue and outlives
// the head that made it, so what it holds is an engine object on the heap, released at the end
// of the test and gone with the queue's purge.
struct HeapMaterial {
    // Starts with one reference, which belongs to this struct and is given back in the destructor.
    MaterialObj* object = new MaterialObj();
    HeapMaterial() = default;
    // A copy would share the pointer and release the same reference a second time.
    HeapMaterial(const HeapMaterial&) = delete;
    HeapMaterial& operator=(const HeapMaterial&) = delete;
    ~HeapMaterial() {
        // The order matters: the reference is dropped first, then the purge ends the queued
        // passes, and with them the last references they hold to this object.
        object->release();
        getDeleteQueue().purge();
    }
};

// Starts behind the head, so a head that carries the outline flag itself is not found. Returns
// null when the chain has no automatic outline pass.
const MaterialObjOutline* outlineOf(const MaterialObj& material) {
    for (MaterialObj* entry = material.getNext(); entry; entry = entry->getNext()) {
        // Both conditions are needed: the auto-pass mark excludes materials attached by hand, and
        // the outline flag is what justifies the cast below.
        if (entry->isAutoPass() && (entry->getTypeFlags() & MaterialObj::kTypeOutline))
            return static_cast<const MaterialObjOutline*>(entry);
    }
    return nullptr;
}

TEST(MaterialObj, OutlinePassIsMadeOnceAndRepeatedArgumentsChangeNothing) {
    MaterialObj material;
    material.setOutlineEffect(true, 0.5f, Rgba8{10, 20, 30, 255}, true, false, 0);
    const MaterialObjOutline* outline = outlineOf(material);
    ASSERT_NE(outline, nullptr);
    // The two getters differ on purpose: getNext returns the raw link, here the outline, while
    // getNextMaterialObj passes over automatic passes and finds nothing behind it.
    EXPECT_EQ(material.getNext(), outline);
    EXPECT_EQ(material.getNextMaterialObj(), nullptr);
    EXPECT_FLOAT_EQ(outline->outlineWidth, 0.5f);
    EXPECT_EQ(outline->outlineColor, (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(outline->getParams().cullFaceMode, 1028u);
    EXPECT_EQ(outline->getParams().forceDepthWrite, 1);
    EXPECT_EQ(outline->getParams().transparent, 0);
    // Taken after the pass was made, so the repeated call is measured on its own: same pass
    // object, and neither counter moves.
    const std::uint8_t head = material.getChangeCount(), pass = outline->getChangeCount();
    material.setOutlineEffect(true, 0.5f, Rgba8{10, 20, 30, 255}, true, false, 0);
    EXPECT_EQ(outlineOf(material), outline);
    EXPECT_EQ(material.getChangeCount(), head);
    EXPECT_EQ(outline->getChangeCount(), pass);
}

TEST(MaterialObj, OutlineAlphaDecidesTransparencyAndDepthWrites) {
    // The two differ only in alpha. With 200 the pass is transparent and does not force depth
    // writes; with the full 255 it is the other way round.
    MaterialObj translucent, opaque;
    translucent.setOutlineEffect(true, 0.3f, Rgba8{0, 0, 0, 200}, true, false, 0);
    opaque.setOutlineEffect(true, 0.3f, kBlack, true, false, 0);
    EXPECT_EQ(outlineOf(translucent)->getParams().transparent, 1);
    EXPECT_EQ(outlineOf(translucent)->getParams().forceDepthWrite, 0);
    EXPECT_EQ(outlineOf(opaque)->getParams().transparent, 0);
    EXPECT_EQ(outlineOf(opaque)->getParams().forceDepthWrite, 1);
}

TEST(MaterialObj, TypeOneOutlineSetsAndClearsTheStencilMask) {
    MaterialObj material;
    EXPECT_EQ(material.getParams().stencilFlag, 0);
    // The last argument picks the outline type. Type 1 puts 254 into the stencil flag of both the
    // head and the pass, and marks the head as a stencil outline.
    material.setOutlineEffect(true, 0.3f, kBlack, true, false, 1);
    EXPECT_EQ(material.getParams().stencilFlag, 254);
    EXPECT_EQ(outlineOf(material)->getParams().stencilFlag, 254);
    EXPECT_TRUE(material.getTypeFlags() & MaterialObj::kTypeStencilOutline);
    // Switching off has to undo everything that type 1 set on the head, as well as unlink the
    // pass.
    material.setOutlineEffect(false, 0.3f, kBlack, true, false, 1);
    EXPECT_EQ(material.getParams().stencilFlag, 0);
    EXPECT_EQ(material.getNext(), nullptr);
    // Cleared with the outline so the stencil leaves keep-content mode.
    EXPECT_EQ(material.getTypeFlags(), MaterialObj::kTypeOrdinary);
}

TEST(MaterialObj, NextMaterialsAttachBehindAutomaticPasses) {
    // Declared before the head, so they are destroyed after it. By then the outline is in the
    // delete queue, and the purge in their destructors can end it while the materials still exist.
    HeapMaterial thirdHeld, secondHeld;
    MaterialObj &third = *thirdHeld.object, &second = *secondHeld.object;
    MaterialObj material;
    material.setOutlineEffect(true, 0.3f, kBlack, true, false, 0);
    const MaterialObjOutline* outline = outlineOf(material);
    material.setNextMaterialObj(&second);
    EXPECT_EQ(outline->getNext(), &second);
    EXPECT_EQ(material.getNextMaterialObj(), &second);
    material.setNextMaterialObj(&third);  // replaces what follows the script-set material
    EXPECT_EQ(second.getNext(), &third);
    // Applies behind the material attached first, not behind the head: head, outline, second,
    // third becomes head, outline, second.
    material.setNextMaterialObj(nullptr);
    EXPECT_EQ(second.getNext(), nullptr);
    EXPECT_EQ(outline->getNext(), &second);

    MaterialObj alone;
    alone.setOutlineEffect(true, 0.3f, kBlack, true, false, 0);
    alone.setNextMaterialObj(nullptr);  // clears the outline's next; the outline stays
    ASSERT_NE(outlineOf(alone), nullptr);
    EXPECT_EQ(outlineOf(alone)->getNext(), nullptr);
    // The link from second to third gave its reference back when it was cleared, so only the one
    // held by thirdHeld remains.
    EXPECT_EQ(third.getReferenceCount(), 1);
}

TEST(MaterialObj, GroundShadowPassIsMadeUpdatedAndRemoved) {
    HeapMaterial afterHeld;
    MaterialObj& after = *afterHeld.object;
    MaterialObj material;
    const float color[4] = {0, 0, 0, 0.5f}, dir[3] = {-1, -1, -1};
    material.setGroundShadow(true, color, dir, 2.0f, 3, -4);
    // No other pass exists yet, so the first link must be the ground shadow and the cast holds;
    // the type flag check below confirms it.
    auto* shadow = static_cast<MaterialObjGroundShadow*>(material.getNext());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getTypeFlags(), MaterialObj::kTypeGroundShadow);
    EXPECT_EQ(shadow->getParams().stencilFlag, 255);
    EXPECT_EQ(shadow->getParams().transparent, 1);
    EXPECT_EQ(shadow->getParams().blendFuncOmitPremultipliedAlpha, 1);
    EXPECT_EQ(shadow->offsetZ, -4);
    material.setNextMaterialObj(&after);
    // Only the ground height differs. The existing pass is updated in place, so it keeps its
    // position in front of the attached material.
    material.setGroundShadow(true, color, dir, 5.0f, 3, -4);
    EXPECT_EQ(material.getNext(), shadow);
    EXPECT_FLOAT_EQ(shadow->groundHeight, 5.0f);
    // Removing a pass from the middle must join its neighbours: the head now links straight to the
    // attached material.
    material.setGroundShadow(false, color, dir, 0, 0, 0);
    EXPECT_EQ(material.getNext(), &after);
}

TEST(MaterialObj, ChangesAnywhereInTheChainReachTheHead) {
    // Destroyed in reverse order, head first, so no material goes away while another of the three
    // still links to it.
    MaterialObj tail, middle, head;
    head.setNextMaterialObj(&middle);
    middle.setNextMaterialObj(&tail);
    // Linking the chain already counted as changes. This walk takes them in, so the values read
    // next are a settled baseline.
    head.propagateChainChanges();
    const std::uint8_t counter = head.getChangeCount(), uniforms = head.getUniformsVersion();
    head.propagateChainChanges();
    EXPECT_EQ(head.getChangeCount(), counter);  // nothing moved since the last walk
    // Two links away from the head, so the change has to travel through middle. The head shows
    // nothing of it until the next walk.
    tail.enableFog(true);
    head.propagateChainChanges();
    EXPECT_NE(head.getChangeCount(), counter);
    // Parameter changes and uniform changes are tracked apart: fog moves the counter but not the
    // uniforms version.
    EXPECT_EQ(head.getUniformsVersion(), uniforms);
    tail.bumpUniformsVersion(true);
    head.propagateChainChanges();
    EXPECT_TRUE(head.isUniformsVersionDifferent(uniforms));
}

TEST(MaterialObj, CloneCopiesTheBlockAndAutomaticPassesOnly) {
    testing::CapturedErrors errors;
    HeapMaterial scriptedHeld;
    MaterialObj& scripted = *scriptedHeld.object;
    MaterialObj material;
    material.enableFog(true);
    material.setDiffuseMode(3);
    material.setOutlineEffect(true, 0.7f, Rgba8{1, 2, 3, 255}, true, true, 0);
    material.setNextMaterialObj(&scripted);
    MaterialObj* copy = material.clone();
    // Held for the length of the checks and matched by the release at the end.
    copy->retain();
    EXPECT_EQ(copy->getParams().fog, 1);
    EXPECT_EQ(copy->getParams().diffuseMode, 3);
    EXPECT_TRUE(copy->isPbrUsed());
    const MaterialObjOutline* outline = outlineOf(*copy);
    ASSERT_NE(outline, nullptr);
    // The clone gets an outline of its own with equal values; a shared pass would let one
    // material's setter alter the other.
    EXPECT_NE(outline, outlineOf(material));
    EXPECT_FLOAT_EQ(outline->outlineWidth, 0.7f);
    EXPECT_EQ(outline->outlineColor, (Rgba8{1, 2, 3, 255}));
    EXPECT_EQ(outline->keepDisplayWidth, 1);
    // The attached material stays with the original, so behind its own outline the copy's chain
    // ends.
    EXPECT_EQ(copy->getNextMaterialObj(), nullptr);
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
    copy->release();
}

}  // namespace
}  // namespace engine
