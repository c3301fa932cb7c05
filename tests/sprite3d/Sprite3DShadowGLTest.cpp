// Shadows of 3D sprites with the global effect manager: casters registered by shadow type with
// the caster camera bit, the switch from shadow maps to ground shadows and back, ground shadows
// following a new ground light, received shadows by mesh name and the receive flag of the draw.
#include <algorithm>
#include <cmath>

#include "engine/3d/Light3D.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRenderEffects.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/MaterialProgramAssembly.h"
#include "engine/renderer/UniformValue.h"
#include "tests/sprite3d/HeroShadowFixtures.h"

namespace engine::testing {
namespace {

// Shadow casting and receiving are driven through the hero sprite and checked at three places: the
// manager's lists, the state of sprites and meshes, and the records written to the director's
// command buffer. The helpers turn each of these into plain vectors or counts, so that one
// comparison covers the whole sprite tree. A test first picks the manager's shadow type and then
// calls the sprite, since the call acts on the type in force at that moment. Checks on records
// take the buffer's used size beforehand and look only at what follows.
class Sprite3DShadowTest : public HeroShadowTest {
protected:
    std::vector<Sprite3D*> casters() const {
        // The manager's order is kept, and a caster that is no Sprite3D shows up as null, so a
        // comparison with the tree fails instead of skipping it.
        std::vector<Sprite3D*> out;
        for (ShadowCaster* caster : manager_->getCasters()) out.push_back(dynamic_cast<Sprite3D*>(caster));
        return out;
    }
    std::vector<Sprite3D*> tree() {
        // The hero goes in by hand because the collecting call is given its children to add. The
        // tests compare this order with the order of registration.
        std::vector<Sprite3D*> sprites{hero_};
        Sprite3D::collectChildSprite3Ds(hero_, sprites, true);
        return sprites;
    }
    std::vector<bool> casterBits() {
        std::vector<bool> bits;
        for (Sprite3D* sprite : tree()) bits.push_back((sprite->getCameraMask() & Sprite3D::kShadowCasterCameraBit) != 0);
        return bits;
    }
    // The ids of the cast-switch records written since offset.
    int castRecordsSince(std::uint32_t offset) const {
        const ZQCommandBuffer& buffer = *director()->getCommandBuffer();
        int count = 0;
        while (offset < buffer.getUsedSize()) {
            const std::uint16_t id = readCommandHeader(buffer.writtenAt(offset)).id;
            if (id == mesh_command::kMeshCastShadow) ++count;
            // Only two record sizes are known here: whatever is not a cast switch is stepped over
            // as a registration. The span since the offset must hold nothing else, or the next
            // header would be read from the middle of a record.
            offset += id == mesh_command::kMeshCastShadow ? MeshCastShadowRecord::kSize : RegistrationRecord::kSize;
        }
        return count;
    }
    // Per mesh draw record of the sprite's draw: whether it carries the receive flag.
    std::vector<bool> receiveFlagsOfDraw(Sprite3D* sprite) {
        const ZQCommandBuffer& buffer = *director()->getCommandBuffer();
        // Taken before the draw, so records already in the buffer do not count.
        const std::uint32_t start = buffer.getUsedSize();
        sprite->draw(Mat4(), 0);
        std::vector<bool> flags;
        for (const SeenMeshRecord& r : meshFrameRecords(buffer, start))
            if (r.id == mesh_command::kMeshDraw)
                flags.push_back(readCommandField<std::uint32_t>(r.bytes, MeshDrawRecord::kFlags) & Sprite3D::kFlagReceiveShadow);
        return flags;
    }
    static const MaterialObjGroundShadow* groundShadow(const Mesh* mesh) {
        // The ground shadow hangs behind the mesh's material object as its next one. Null stands
        // for both a mesh without a material object and a next one that is missing or of another
        // type.
        return mesh->getMaterialObj() ? dynamic_cast<const MaterialObjGroundShadow*>(mesh->getMaterialObj()->getNext())
                                      : nullptr;
    }
};

TEST_F(Sprite3DShadowTest, ShadowMapCastingRegistersTheWholeTreeWithTheWeaponOnceAndClearsIt) {
    manager_->setShadowType(0);
    frameAt();
    // The offset has to be read before casting is switched on, or the records of that call would
    // be missed.
    const std::uint32_t start = director()->getCommandBuffer()->getUsedSize();
    hero_->setCastShadow(true);
    const std::vector<Sprite3D*> sprites = tree();
    ASSERT_EQ(sprites.size(), 4u) << "the hero, arm, cape and the weapon";
    EXPECT_EQ(casters(), sprites);
    EXPECT_EQ(casterBits(), std::vector<bool>(4, true));
    EXPECT_TRUE(hero_->isCastShadowMap() && weapon_->isCastShadowMap());
    const int castRecords = castRecordsSince(start);
    // A lower bound, one for each of the four sprites, as a sprite may write more than one record.
    EXPECT_GE(castRecords, 4) << "every mesh's cast pass is switched on";

    const std::uint32_t again = director()->getCommandBuffer()->getUsedSize();
    hero_->setCastShadow(true);
    EXPECT_EQ(casters(), sprites) << "no second registration";
    // An unchanged used size proves that the repeated call wrote nothing at all, not just no cast
    // switches.
    EXPECT_EQ(director()->getCommandBuffer()->getUsedSize(), again) << "and no mesh update";

    // Switching the hero off must reach the weapon too, though it is never called itself.
    hero_->setCastShadow(false);
    EXPECT_TRUE(casters().empty());
    EXPECT_EQ(casterBits(), std::vector<bool>(4, false));
    EXPECT_FALSE(hero_->isCastShadow() || weapon_->isCastShadow());
}

TEST_F(Sprite3DShadowTest, GroundShadowsTakeAMapCasterOverAndShadowMapsTakeItBack) {
    manager_->setShadowType(0);
    hero_->setCastShadow(true);
    manager_->setShadowType(2);
    manager_->setShadowGroundHeight(3);
    // FLT_MIN is the smallest positive normal float and serves as a marker for "no height given",
    // so the manager's 3 is used. The offsets 4 and -5 are passed on as they are.
    hero_->setCastShadow(true, FLT_MIN, 4, -5);
    EXPECT_FALSE(hero_->isCastShadowMap());
    EXPECT_TRUE(hero_->isCastGroundShadow());
    // The camera bit belongs to shadow map casters only, so it has to go although the sprites stay
    // registered.
    EXPECT_EQ(casterBits(), std::vector<bool>(4, false));
    EXPECT_EQ(casters(), tree()) << "each once, now as ground casters";
    for (const Mesh* mesh : all()) {
        const MaterialObjGroundShadow* shadow = groundShadow(mesh);
        ASSERT_NE(shadow, nullptr) << mesh->getName();
        EXPECT_EQ((std::vector<float>{shadow->groundHeight, float(shadow->offsetX), float(shadow->offsetZ)}),
                  (std::vector<float>{3, 4, -5}))
            << "the manager's height stands in for the smallest float";
    }

    manager_->setShadowType(0);
    // Setting the type is followed by another cast call on a sprite that already casts; that call
    // must not be taken for a repeat, since the kind of shadow has changed.
    hero_->setCastShadow(true);
    EXPECT_TRUE(hero_->isCastShadowMap());
    EXPECT_FALSE(hero_->isCastGroundShadow());
    EXPECT_EQ(casterBits(), std::vector<bool>(4, true));
    EXPECT_EQ(casters(), tree());
    for (const Mesh* mesh : all()) EXPECT_EQ(groundShadow(mesh), nullptr) << mesh->getName();
}

TEST_F(Sprite3DShadowTest, ANewGroundLightAndAlphaTestReachTheCastersGroundPasses) {
    manager_->setShadowType(2);
    hero_->setCastShadow(true);
    Mesh* arm = owned()[1];
    frameAt();
    // The instanced batches make the pass; here the test does.
    onTwin(arm, [](MeshProxy& twin) {
        GLProgramState* state = createMaterialProgramState(kMaterialGroundShadow, false, false, false,
                                                           twin.ensureEffectSettings(), nullptr, false);
        // The pass starts with direction (0, 0, 1) and a half transparent black, both different
        // from the values expected later, so a pass that was never updated cannot satisfy the
        // checks.
        twin.enableGroundShadowPass(true, state, {0, 0, 0, 0.5f}, {0, 0, 1}, false, 1, 0, 0);
        return 0;
    });
    auto* light = keep(DirectionLight::create({0, 0, -2}, Color3B(255, 255, 255)));
    manager_->addShadowLight(light);
    frameAt();
    // A uniform of the arm's ground pass.
    auto uniform = [&](const char* name, int count) {
        // The value is read on the mesh's twin. A missing pass or uniform gives an empty vector,
        // which fails the comparison instead of reading through null.
        return onTwin(arm, [name, count](MeshProxy& twin) {
            const MeshEffectPass* pass = twin.getEffectSettings()->findByFlag(MeshEffectPass::kGroundShadow);
            const UniformValue* v =
                pass ? pass->material->getTechnique()->getPassByIndex(0)->getGLProgramState()->getUniformValue(name)
                     : nullptr;
            return v ? std::vector<float>(v->getFloats(), v->getFloats() + count) : std::vector<float>{};
        });
    };
    // Direction (0, 0, -2) has length 2, so it arrives as (0, 0, -1).
    EXPECT_EQ(uniform("u_lightDir", 3), (std::vector<float>{0, 0, -1})) << "the new light's direction, normalised";

    // Alpha test rebuilds the pass with the shadow colour and the ground light's direction.
    light->setDirection({0, -3, 0});
    manager_->setShadowColor(0.25f, 0.5f, 0.75f, 1);
    hero_->enableAlphaTest("arm", true);
    frameAt();
    const std::vector<float> turned = uniform("u_lightDir", 3);
    // The size is checked first because the loop below indexes three elements, and a missing
    // uniform would give none.
    ASSERT_EQ(turned.size(), 3u);
    // (0, -3, 0) divided by its length 3 is (0, -1, 0), so only the middle component is -1.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], i == 1 ? -1.0f : 0.0f, 1e-6f) << i;
    EXPECT_EQ(uniform("u_shadowColor", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    onTwin(arm, [](MeshProxy& twin) {
        twin.enableGroundShadowPass(false, nullptr, {}, {}, false, 0, 0, 0);
        return 0;
    });
}

TEST_F(Sprite3DShadowTest, ReceivedShadowsFollowMeshNamesAndTheDrawGetsTheReceiveFlag) {
    auto* light = keep(DirectionLight::create({0, -1, -1}, Color3B(255, 255, 255)));
    light->setLightFlag(4);
    scene_->addChild(light);
    manager_->setShadowType(0);
    ShadowTexture* map = manager_->addShadowLight(light);
    ASSERT_NE(map, nullptr);

    hero_->setReceiveShadow(true, "arm", 1);
    EXPECT_TRUE(hero_->isReceiveShadow());
    // The light has flag 4 and 4 & 1 is 0, so the arm gets no map, yet the sprite counts as
    // receiving.
    EXPECT_EQ(owned()[1]->getShadowLight(), nullptr) << "no light of flag 1 casts";
    // The mask 4 | 1 is 5, which shares bit 4 with the light, so one matching bit is enough.
    hero_->setReceiveShadow(true, "", 4 | 1);
    for (const Mesh* mesh : owned()) EXPECT_EQ(mesh->getShadowLight(), map) << mesh->getName();
    // Unlike casting, receiving does not spread from the hero to the weapon.
    EXPECT_EQ(weapon_->getMeshes()[0]->getShadowLight(), nullptr);
    EXPECT_EQ(manager_->getReceivers().size(), 3u);

    hero_->setReceiveShadow(false, "arm", 0);
    EXPECT_EQ(owned()[1]->getShadowLight(), nullptr);
    EXPECT_TRUE(hero_->isReceiveShadow()) << "hero and cape still receive";
    // Three receivers less the arm leave two; the manager's list counts meshes, not sprites.
    EXPECT_EQ(manager_->getReceivers().size(), 2u);

    hero_->setReceiveShadow(false, "", 0);
    EXPECT_FALSE(hero_->isReceiveShadow());
    EXPECT_TRUE(manager_->getReceivers().empty());
    for (const Mesh* mesh : owned()) EXPECT_EQ(mesh->getShadowLight(), nullptr) << mesh->getName();

    // The draw hands the receive flag to its meshes while shadows are on. No map has flag 2, so
    // the weapon's mesh writes no shadow values of its own.
    weapon_->setReceiveShadow(true, "", 2);
    // Shadows count as active only while there are casters, so the hero has to cast before the
    // weapon's draw can carry the flag.
    hero_->setCastShadow(true);
    ASSERT_TRUE(manager_->isShadowsActive());
    EXPECT_EQ(receiveFlagsOfDraw(weapon_), std::vector<bool>{true});
    hero_->setCastShadow(false);
    ASSERT_FALSE(manager_->isShadowsActive()) << "the casters left";
    // The weapon is still set to receive; the flag is gone because it also depends on the
    // manager's active state at the time of the draw.
    EXPECT_EQ(receiveFlagsOfDraw(weapon_), std::vector<bool>{false});
}

}  // namespace
}  // namespace engine::testing
