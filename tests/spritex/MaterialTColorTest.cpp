/*
 * Takes one 2D material through setting, refusing and clearing a T-colour. The sprite entry and
 * its matrices go into the shared manager first, because setTColor finds them by name and by a key
 * made of the three indexes. The material's palette state is then checked against what the manager
 * holds.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/TColorManager.h"
#include "spritex/MaterialObj2D.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

TEST(MaterialTColor, AppliesTheEntrysMatricesAndClearsWithoutIndexes) {
    TColorManager* manager = TColorManager::getInstance();
    manager->addTColorSprite("hero", "", "hero.cfg");
    std::array<float, 36> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = float(i) / 36.0f;
    ASSERT_TRUE(manager->addColor("hero", "1,2,3", values));

    MaterialObj2D* m = MaterialObj2D::create();
    m->retain();
    m->setTColor("hero", 0, 0, 0, false);  // nothing to clear: no change
    EXPECT_EQ(m->shaderCounter(), 1);
    m->setTColor("hero", 1, 2, 3, false);
    EXPECT_TRUE(m->flags() & kEffectTColor);
    ASSERT_NE(m->palStateIfAny(), nullptr);
    const MaterialPalState& pal = *m->palStateIfAny();
    EXPECT_EQ(pal.tcolorKey, "1,2,3");
    EXPECT_EQ(pal.configState, 2);
    EXPECT_EQ(pal.textureState, 2);  // no mask: nothing to wait for
    ASSERT_NE(pal.tcolor, nullptr);
    const TColorMatrices& expected = manager->getTColor("hero")->getColorMatrices("1,2,3");
    // A byte comparison: the material's matrices must equal the manager's exactly, not nearly.
    EXPECT_EQ(std::memcmp(pal.tcolor.get(), &expected, sizeof expected), 0);
    EXPECT_TRUE(m->applyPendingTColor(false));

    // Indexes -1, 0, 0 clear as well, and the palette state goes together with the flag.
    m->setTColor("hero", -1, 0, 0, false);
    EXPECT_FALSE(m->flags() & kEffectTColor);
    EXPECT_EQ(m->palStateIfAny(), nullptr);

    testing::CapturedErrors errors;
    // Positive indexes are not enough: a name without an entry leaves the flag unset.
    m->setTColor("nobody", 1, 1, 1, false);
    EXPECT_FALSE(m->flags() & kEffectTColor);
    // One non-zero index suffices here, giving the key "0,4,0"; the answer turns false once 0, 0,
    // 0 clears it.
    EXPECT_TRUE(m->setTColorEx("", nullptr, "villain", 0, 4, 0));
    EXPECT_EQ(m->palStateIfAny()->imageSourced, 0);
    EXPECT_EQ(m->palStateIfAny()->tcolorKey, "0,4,0");
    EXPECT_FALSE(m->setTColorEx("", nullptr, "villain", 0, 0, 0));
    EXPECT_EQ(m->palStateIfAny(), nullptr);
    m->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
}  // namespace engine
