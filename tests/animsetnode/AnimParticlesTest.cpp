// Particle animations of sets: type 2 quad systems and type 3 brother systems, from files or
// empty when the file is missing, stopped with the set's step limit, with their blend and
// position type, composed with the set like other brothers except for rotation, and plain
// nodes while the sets' no-particles limit is on.
#include "animsetnode/AnimParticles.h"
#include "animsetnode/AnimSetConfig.h"
#include "animsetnode/AnimSprites.h"
#include "particles2d/ParticleSystemQuad.h"
#include "tests/animsetnode/AnimSetFixture.h"
#include "tests/support/CapturedErrors.h"

namespace engine::extension::testing {
namespace {

using AnimParticles = AnimSetTest;

// A one-particle file whose texture is inline data that decodes to nothing: the load fails
// after the dictionary, leaving the system empty.
std::string particleFile() {
    // The particle count of 3 is what the loading test reads back as the total, which shows that
    // the dictionary was taken in although no texture of this name is written by the tests.
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><integer>3</integer><key>particleLifespan</key><real>1</real>"
           "<key>textureFileName</key><string>spark_in_sheet</string></dict></plist>";
}

// A missing file still has to give a system of the class its type asks for, so the later blend and
// position settings have something to act on.
TEST_F(AnimParticles, BlocksOfBothTypesGiveParticleSystems) {
    engine::testing::CapturedErrors errors;
    Block plain, brother, placed;
    plain.type = 2, plain.args = "missing.plist";
    brother.type = 3, brother.name = "b", brother.args = "missing.plist";
    placed.type = 2, placed.name = "p", placed.args = "missing.plist";
    placed.attributes = "AnimPosType 2";
    CAnimSet* set = load({plain, brother, placed});
    ASSERT_EQ(set->m_Anims.size(), 3u);
    EXPECT_EQ(set->m_Anims[0]->getAnimType(), 2);
    EXPECT_NE(dynamic_cast<ParticleSystemQuad*>(set->m_Anims[0]->getNode()), nullptr);
    EXPECT_EQ(set->m_Anims[1]->getAnimType(), 3);
    EXPECT_NE(dynamic_cast<CBroPartSysQuad*>(set->m_Anims[1]->getNode()), nullptr);
    // Two of the three blocks are of type 2 and one is of type 3, and each type warns under its
    // own function name, hence the counts of 2 and 1.
    EXPECT_EQ(errors.count("Warning: COneAnim: CreateParticle: Can not find particle path: missing.plist"), 2);
    EXPECT_EQ(errors.count("Warning: COneAnim: CreateBrotherParticle: Can not find particle path: missing.plist"), 1);
    auto* positioned = dynamic_cast<ParticleSystemQuad*>(set->m_Anims[2]->getNode());
    ASSERT_NE(positioned, nullptr);
    EXPECT_EQ(positioned->getPositionType(), kParticleGrouped) << "AnimPosType reaches the system";

    Block blended;
    blended.type = 3, blended.args = "missing.plist";
    // The attributes are one string with a line feed between lines, and both lines have to take
    // effect.
    blended.attributes = "AnimBlendFunc 1 1\nAnimBlendEquation 262";
    auto* brotherSystem = dynamic_cast<CBroPartSysQuad*>(load({blended})->m_Anims[0]->getNode());
    ASSERT_NE(brotherSystem, nullptr);
    EXPECT_EQ(brotherSystem->getBlendFunc(), (SpriteBlendFunc{1, 1}));
    // 262 is 256 + 6, so keeping eight bits leaves 6.
    EXPECT_EQ(brotherSystem->getBlendEquation(), 6) << "the low byte";
}

TEST_F(AnimParticles, AFileIsLoadedStoppedAndGivenTheBlendAndStepLimit) {
    const std::string path = write("spark.plist", particleFile());
    Block block;
    block.type = 3;
    block.args = path;
    // Here the blend is a mode number that is turned into a pair of factors, unlike the
    // AnimBlendFunc line, whose two numbers are the factors themselves.
    block.blend = "1";  // (770, 1)
    CAnimSet* set = load({block});
    auto* system = dynamic_cast<CBroPartSysQuad*>(set->m_Anims[0]->getNode());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getPlistFile(), path) << "the file was read";
    EXPECT_EQ(system->getTotalParticles(), 3);
    EXPECT_FALSE(system->isActive()) << "the set starts it";
    // Nothing in the block or the particle file asks for this limit; it is put on the system while
    // the set is loaded.
    EXPECT_FLOAT_EQ(system->getMaxDeltaTimePerFrame(), 0.0333f);
    EXPECT_EQ(system->getBlendFunc(), (SpriteBlendFunc{770, 1}));
}

TEST_F(AnimParticles, BrothersFollowTheSetButKeepTheirRotation) {
    Block brother;
    brother.type = 3;
    brother.args = "missing.plist";
    CAnimSet* set = load({brother});
    set->setPosition(100, 50);
    set->setScale(2);
    set->setRotation(10);
    Node* node = set->m_Anims[0]->getNode();
    // The node's own values are set after the set's, and its getters answer the two combined, so
    // the expectations below differ from what is passed in here.
    node->setPosition(10, 10);
    node->setScale(0.5f);
    node->setRotation(5);
    // The positions are simply added, 100 + 10 and 50 + 10. The set's scale of 2 does not stretch
    // the offset, which would give (120, 70).
    EXPECT_EQ(node->getPosition(), Vec2(110, 60));
    // Scales multiply: 2 * 0.5 = 1.
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    // A composed rotation would read 15.
    EXPECT_FLOAT_EQ(node->getRotation(), 5) << "no composition of the rotation";
}

TEST_F(AnimParticles, TheNoParticlesLimitMakesThemPlainNodes) {
    animSetLimits().noParticle = true;
    Block block;
    block.type = 2;
    block.args = "missing.plist";
    CAnimSet* set = load({block});
    // The limits are shared by every set, so the flag goes back right after the load and before
    // the expectations, and a failing one cannot leave it on for later tests.
    animSetLimits().noParticle = false;
    EXPECT_EQ(set->m_Anims[0]->getAnimType(), 0);
    // The cast is to the base class, so a particle system of another kind than the quad one would
    // be caught too.
    EXPECT_EQ(dynamic_cast<ParticleSystem*>(set->m_Anims[0]->getNode()), nullptr);
}

}  // namespace
}  // namespace engine::extension::testing
