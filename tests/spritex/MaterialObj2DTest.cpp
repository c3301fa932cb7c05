/*
 * Checks how a 2D material turns setter calls into two 8-bit change counters, and how its state is
 * cleared, cloned, chained and written as a byte block. The shader counter moves when another
 * shader variant is needed, the parameter counter when only values differ, and a call that changes
 * nothing moves neither. In a chain, the head must fold in the counters of the materials behind it
 * before its own can be compared. The block test reads fields back through the MaterialBlock
 * offsets, so setters, writer and layout have to agree. These are plain test cases without a GL
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBufferRecord.h"
#include "spritex/MaterialObj2D.h"
#include "spritex/MaterialRecords.h"

namespace engine {
namespace {

// Holds one reference from construction to the end of the scope, so the material outlives a pool
// clear in between.
struct Material {
    MaterialObj2D* m = MaterialObj2D::create();
    Material() { m->retain(); }
    ~Material() { m->release(); }
    MaterialObj2D* operator->() const { return m; }
};

// What a change did: 'S' a new shader variant, 'P' new values only, '-' nothing.
char change(MaterialObj2D* m, const std::function<void()>& op) {
    // Counters are compared for inequality, so a wrap from 255 to 0 still shows as a change. The
    // shader counter is tested first: a call that moves both is reported as 'S'.
    const uint8_t shader = m->shaderCounter(), params = m->paramCounter();
    op();
    if (m->shaderCounter() != shader) return 'S';
    return m->paramCounter() != params ? 'P' : '-';
}

TEST(Material2D, ChangesBumpTheCounterTheyNeed) {
    Material mat;
    MaterialObj2D* m = mat.m;
    EXPECT_EQ(m->shaderCounter(), 1);  // a sprite remembers 0: the first post rebuilds
    EXPECT_EQ(m->flags(), 1u);
    EXPECT_FALSE(m->isLightOn());
    // Light 8 is the unlit value, which is why the light flag is off on a new material.
    EXPECT_EQ(m->effects().light, 8);

    struct Step {
        const char* what;
        std::function<void()> op;
        char expected;
    };
    // The steps share one material and run in order, so each expected letter depends on those
    // before it. Light 5 is 'P' only because light 0 has already set the flag; on a fresh material
    // it would switch the light on.
    const std::vector<Step> steps = {
        {"light 8 on a new material", [&] { m->setLight(8); }, '-'},
        {"light 0 lights", [&] { m->setLight(0); }, 'S'},
        {"light 5 keeps the flag", [&] { m->setLight(5); }, 'P'},
        {"light -3 stores 0", [&] { m->setLight(-3); }, 'P'},
        {"light 20 stores 16", [&] { m->setLight(20); }, 'P'},
        {"light 8 clears the flag", [&] { m->setLight(8); }, 'S'},
        {"grey", [&] { m->setGrey(true); }, 'S'},
        {"grey again", [&] { m->setGrey(true); }, '-'},
        {"hsl on", [&] { m->setHSL(true, 30, 40, 50); }, 'S'},
        {"hsl values", [&] { m->setHSL(true, 31, 40, 50); }, 'P'},
        {"hsl same", [&] { m->setHSL(true, 31, 40, 50); }, '-'},
        {"blur", [&] { m->setBlur(true, 2.5f, 3.0f); }, 'S'},
        {"repeat", [&] { m->setRepeat(true, 2); }, 'S'},
        {"blend func", [&] { m->setBlendFunc(1, 771); }, 'P'},
        {"blend equation", [&] { m->setBlendEquation(2); }, 'P'},
        {"enable blend off", [&] { m->enableBlend(false); }, 'S'},
        {"depth test off", [&] { m->setDepthTestEnabled(false); }, 'S'},
        {"depth write", [&] { m->setForceDepthWrite(true); }, 'S'},
        {"transparent", [&] { m->setTransparent(true); }, 'P'},
        {"force 3D", [&] { m->setForce3DQueue(true); }, 'P'},
        {"simple palette", [&] { m->setSimplePal(true, {1, 2, 3, 4, 5, 6, 7, 8, 9}); }, 'S'},
    };
    for (const Step& s : steps) EXPECT_EQ(change(m, s.op), s.expected) << s.what;
    EXPECT_EQ(m->effects().light, 8);
    EXPECT_EQ(m->getHSL(), (std::array<int32_t, 4>{1, 31, 40, 50}));
    // The getter returns whole numbers: the radius 2.5 reads as 2.
    EXPECT_EQ(m->getBlur(), (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(m->getRepeat(), (std::array<int32_t, 2>{1, 2}));
    // The depth test, transparency and forced 3D queue were changed too, but they add no bit to
    // this word.
    EXPECT_EQ(m->params().stateFlags, 0x1000u | 0x1 | 0x10);  // equation, blend off, depth write
    EXPECT_EQ(m->getBlendFunc(), (std::array<uint32_t, 2>{1, 771}));

    // Switching HSL off zeroes the stored values and ignores the ones passed in.
    m->setHSL(false, 30, 40, 50);
    EXPECT_EQ(m->getHSL(), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST(Material2D, ClearModeKeepsTheMaskedEffectsAndTheirValues) {
    Material mat;
    MaterialObj2D* m = mat.m;
    m->setLight(3);
    m->setHSL(true, 10, 20, 30);
    m->setRepeat(true, 1);
    m->setBlur(true, 6, 5);
    // The mask names the effects to keep. Here 0x8 keeps HSL with its values, and the flags become
    // 0x8 plus the base bit, 0x9. Light returns to 8, repeat to 0 and blur to its defaults of 4
    // and 3.
    EXPECT_EQ(change(m, [&] { m->clearMode(0x8); }), 'S');
    EXPECT_EQ(m->flags(), 0x9u);
    EXPECT_EQ(m->getHSL(), (std::array<int32_t, 4>{1, 10, 20, 30}));
    EXPECT_EQ(m->effects().light, 8);
    EXPECT_FALSE(m->isLightOn());
    EXPECT_EQ(m->effects().repeatType, 0);
    EXPECT_EQ(m->getBlur(), (std::array<int32_t, 3>{0, 4, 3}));
    // A second identical clear finds nothing left to drop, so no counter moves. Mask 0 then drops
    // HSL as well, leaving the base bit.
    EXPECT_EQ(change(m, [&] { m->clearMode(0x8); }), '-');
    EXPECT_EQ(change(m, [&] { m->clearMode(0); }), 'S');
    EXPECT_EQ(m->flags(), 1u);
    EXPECT_EQ(m->getHSL(), (std::array<int32_t, 4>{0, 0, 0, 0}));
    // After a reset, light 0 is a change again.
    EXPECT_EQ(change(m, [&] { m->setLight(0); }), 'S');
}

TEST(Material2D, AChangeDeepInAChainSurfacesInTheHead) {
    Material head, middle, tail;
    head->setNextMaterialObj(middle.m);
    middle->setNextMaterialObj(tail.m);
    EXPECT_EQ(head->getNextMaterialObj(), middle.m);
    // The first fold absorbs whatever linking and creation left pending. The second shows that
    // folding an unchanged chain leaves the head alone, so later differences come from the tail.
    head->foldChainCounters();
    const uint8_t shader = head->shaderCounter(), params = head->paramCounter();
    head->foldChainCounters();
    EXPECT_EQ(head->shaderCounter(), shader);

    tail->setBlendFunc(1, 1);
    head->foldChainCounters();
    EXPECT_EQ(head->shaderCounter(), shader);
    // The cast matters: params + 1 is computed as int, and at 255 it would give 256, which an
    // 8-bit counter never equals.
    EXPECT_EQ(head->paramCounter(), uint8_t(params + 1));
    tail->setGrey(true);
    head->foldChainCounters();
    EXPECT_NE(head->shaderCounter(), shader);

    // A ring made by a script folds once round and stops.
    tail->setNextMaterialObj(head.m);
    head->foldChainCounters();
    // Opens the ring again before the three holders release their materials.
    tail->setNextMaterialObj(nullptr);
}

TEST(Material2D, CloneCopiesEffectsButNoChainAndInstancesFollowTheList) {
    Material m;
    Material next;
    m->setGrey(true);
    m->setBlendFunc(1, 0);
    m->setNextMaterialObj(next.m);
    MaterialObj2D* copy = m->clone();
    EXPECT_EQ(copy->flags(), m->flags());
    EXPECT_EQ(copy->getBlendFunc(), m->getBlendFunc());
    EXPECT_EQ(copy->getNextMaterialObj(), nullptr);
    EXPECT_NE(copy->getID(), m->getID());

    Mat4 moved = Mat4::translation(1, 2, 3);
    // With true, an identity matrix goes in front of the given list, so one matrix yields two
    // instances.
    m->setInstanceMatrices({moved}, true);
    m->setInstanceRender(true);
    ASSERT_NE(m->instanceMatrices(), nullptr);
    EXPECT_EQ(*m->instanceMatrices(), (std::vector<Mat4>{Mat4::identity(), moved}));
    EXPECT_TRUE(m->isInstanceRender());
    // An empty list yields no matrices at all, not a lone identity, and turns instance rendering
    // off too.
    m->setInstanceMatrices({}, true);
    EXPECT_EQ(m->instanceMatrices(), nullptr);
    EXPECT_FALSE(m->isInstanceRender());
    // The clone is not retained here, so it must not be used after this; both holders keep their
    // own references.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(Material2D, TheBlockReadsBackAtTheLayoutsOffsets) {
    Material m;
    m->setLight(12);
    m->setHSL(true, -30, 40, 50);
    m->setBlur(true, 2.5f, 7);
    m->setRepeat(true, 1);
    m->setBlendEquation(4);
    m->setTransparent(true);
    m->setSimplePal(true, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    uint8_t block[MaterialBlock::kSize];
    // Only the address of this variable matters: it is a recognisable pointer to find again in the
    // block.
    int codeTwin = 0;
    writeMaterialBlock(block, *m.m, 2, &codeTwin);
    using B = MaterialBlock;
    EXPECT_EQ(readCommandField<int32_t>(block, B::kObjectId), m->getID());
    // The base bit and one bit for each of the five effects switched on above, 0x1003D in total.
    // The blend equation shows in the state flags instead.
    EXPECT_EQ(readCommandField<uint32_t>(block, B::kFlags), 0x1u | 0x4 | 0x8 | 0x10 | 0x20 | 0x10000);
    EXPECT_EQ(block[B::kSharing], 2);
    EXPECT_EQ(readCommandField<uint32_t>(block, B::kStateFlags), 0x1000u);
    // No blend function was set, so these are the defaults, GL_SRC_ALPHA and
    // GL_ONE_MINUS_SRC_ALPHA.
    EXPECT_EQ(readCommandField<uint32_t>(block, B::kBlendSrc), 770u);
    EXPECT_EQ(readCommandField<uint32_t>(block, B::kBlendDst), 771u);
    EXPECT_EQ(block[B::kBytes], 4);      // equation
    EXPECT_EQ(block[B::kBytes + 2], 1);  // transparent
    EXPECT_EQ(block[B::kBytes + 4], 1);  // blend enabled
    EXPECT_EQ(block[B::kBytes + 8], 1);  // batch draw
    EXPECT_EQ(readCommandField<int32_t>(block, B::kLight), 12);
    // The HSL values are signed 16-bit fields two bytes apart, so a negative hue survives and the
    // third value sits at offset 4.
    EXPECT_EQ(readCommandField<int16_t>(block, B::kHue), -30);
    EXPECT_EQ(readCommandField<int16_t>(block, B::kHue + 4), 50);
    EXPECT_EQ(readCommandField<int32_t>(block, B::kRepeatType), 1);
    // The block keeps the fraction that getBlur drops.
    EXPECT_EQ(readCommandField<float>(block, B::kBlurRadius), 2.5f);
    EXPECT_EQ(readCommandField<float>(block, B::kBlurSamples), 7.0f);
    // Column order: row 0 is (1 2 3), so element (0, 1) = 2 sits at index 4.
    EXPECT_EQ(readCommandField<float>(block, B::kSimplePal + 4 * 4), 2.0f);
    EXPECT_EQ(readCommandField<float>(block, B::kSimplePal + 4 * 1), 4.0f);
    // The 3x3 input is widened to 4x4, with 1 in the last corner.
    EXPECT_EQ(readCommandField<float>(block, B::kSimplePal + 4 * 15), 1.0f);
    EXPECT_EQ(readCommandField<const void*>(block, B::kCodeTwin), &codeTwin);
    EXPECT_EQ(readCommandField<const void*>(block, B::kCustomShader), nullptr);

    m->setSimplePal(false, {});
    writeMaterialBlock(block, *m.m, 0, nullptr);
    // With the palette off, the block carries an identity matrix: index 4 goes from 2 to 0, and
    // index 5, on the diagonal, is 1.
    EXPECT_EQ(readCommandField<float>(block, B::kSimplePal + 4 * 4), 0.0f);
    EXPECT_EQ(readCommandField<float>(block, B::kSimplePal + 4 * 5), 1.0f);
}

}  // namespace
}  // namespace engine
