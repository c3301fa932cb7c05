// Mod text read into its record: the keyed layout, the old layouts with their tail steps, the
// token rules and the failures.
#include "effects/EffectShaderCache.h"
#include "engine/base/HashResName.h"
#include "modfiles/ModReader.h"
#include "modfiles/PeeReader.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "utils/TextTokenReader.h"

#include <cmath>
#include <gtest/gtest.h>

namespace engine {
namespace {

using mod_fixtures::k;
using testing::CapturedErrors;
namespace keys = mod_keys;

// Checks each component on its own and goes on after a mismatch, so one run shows all wrong
// components under the same label.
void expectVec3(const Vec3& v, float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

// Parses mod text straight from memory, so no files, cache or frames are involved. Each test looks
// at the record left in mod after read().
class ModText : public ::testing::Test {
protected:
    // Set before each test because some tests change this shared setting. Expected paths therefore
    // start with eff/.
    void SetUp() override { Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath("eff/"); }
    void TearDown() override { mod->release(); }
    // Every call starts a new record, so pointers taken from mod before it are no longer valid. On
    // failure the partly filled record stays in mod for checking.
    bool read(const std::string& text) {
        mod->release();
        mod = new CModReader();
        // This reader is gone when read() returns, while tests use extData afterwards, so extData
        // must not depend on it.
        CTextTokenReader reader(text);
        return mod->read(reader);
    }
    // Starts with an empty record so that read() and TearDown have something to release, and so a
    // test can call mod->read() itself.
    CModReader* mod = new CModReader();
};

TEST(ModKeys, TokensHashToTheirKeys) {
    // The other tests build their texts from these tokens; one that hashed differently would be
    // read as an unknown key. The keys of the extension section are not part of kAll.
    for (const keys::Key& key : keys::kAll) EXPECT_EQ(HashResName(key.token), key.hash) << key.token;
}

TEST_F(ModText, KeyedFileFillsEveryRecord) {
    CapturedErrors errors;
    // The text announces 4 sections: model, animation, effects and pee. The 3 after the effects
    // key counts bone effects, the unknown zzzz and model effects, so a skipped sub-key uses up
    // one of the count.
    ASSERT_TRUE(read(mod_fixtures::keyedMod())) << errors.joined();
    EXPECT_EQ(mod->version, 7);
    EXPECT_EQ(mod->rootPath, "eff/");
    EXPECT_EQ(mod->modelPath, "eff/hero/body.c3b");
    EXPECT_EQ(mod->animPath, "eff/anim/run.c3b");
    EXPECT_EQ(mod->effectPath, "eff");
    EXPECT_TRUE(mod->peeFiles.empty());

    ASSERT_EQ(mod->attachments.size(), 1u);
    const ModAttachData& bone = mod->attachments[0];
    EXPECT_EQ(bone.path, "eff/fx/spark.gfx");
    EXPECT_EQ(bone.boneName, "Bip01 Head") << "the rest of the line, spaces kept";
    expectVec3(bone.position, 1, 2, 3, "bone position");
    EXPECT_FLOAT_EQ(bone.scale, 1.5f) << "1500.9 truncated, in thousandths";
    // Fractions are cut, not floored: 45.9 gives 45 and -45.9 gives -45, where flooring would give
    // -46.
    expectVec3(bone.rotation, 45, -45, 0, "whole degrees toward zero");

    ASSERT_EQ(mod->effects.size(), 2u) << "the unknown sub-key is skipped, the next token is a key";
    EXPECT_EQ(mod->effects[0].path, "eff/a.gfx");
    // -2500.7 is cut to -2500 and divided by 1000.
    EXPECT_FLOAT_EQ(mod->effects[0].scale, -2.5f);
    expectVec3(mod->effects[0].rotation, 10, 20, 30, "effect rotation");
    EXPECT_EQ(mod->effects[1].path, "eff/b.gfx");
    expectVec3(mod->effects[1].position, 4, 5, 6, "effect position");
    EXPECT_FLOAT_EQ(mod->effects[1].scale, 1.0f);

    // Three blocks named body, arm and body leave two entries. The first body block has no
    // settings, so the texture below can only come from the third.
    ASSERT_EQ(mod->peeMaterials.size(), 2u);
    const CPeeReader* body = mod->peeMaterials.at("body");
    EXPECT_EQ(body->diffuseTexture, "eff/skin.png") << "the later block of a name replaces the earlier";
    EXPECT_TRUE(body->loaded);
    EXPECT_EQ(body->getReferenceCount(), 1);

    ASSERT_NE(mod->extData, nullptr);
    EXPECT_EQ(mod->extData->ReadString(), "ext");
    EXPECT_EQ(mod->extData->ReadInt(), 1);
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
}

TEST_F(ModText, TheTextAfterTheSectionsEndsWhereBorrowedBytesEnd) {
    // Borrowed bytes carry no NUL: the tail is cut at their size, never read past it.
    const std::string text = mod_fixtures::keyedMod();
    // The space makes junk a token of its own: the last number would still read as 2 if the tail
    // ran on, and only the AtEnd check would notice.
    const std::string bytes = text + " junk";
    CTextTokenReader reader;
    // The reader works on the memory of bytes, which has to outlive it.
    ASSERT_TRUE(reader.SetData(bytes.data(), int32_t(text.size()), false));
    ASSERT_TRUE(mod->read(reader));
    ASSERT_NE(mod->extData, nullptr);
    EXPECT_EQ(mod->extData->ReadString(), "ext");
    EXPECT_EQ(mod->extData->ReadInt(), 1);
    EXPECT_EQ(mod->extData->ReadInt(), 2);
    EXPECT_TRUE(mod->extData->AtEnd()) << "nothing of the bytes beyond the size";
}

TEST_F(ModText, WholeNumbersOutOfRangeSaturateAndNaNIsZero) {
    std::string text = mod_fixtures::keyedMod();
    // The 13 characters replaced are the scale and the first two rotation values of a.gfx; the
    // third, 30, stays to show that reading goes on in step.
    text.replace(text.find("-2500.7 10 20"), 13, "1e15 nan -1e12");
    ASSERT_TRUE(read(text));
    ASSERT_EQ(mod->effects.size(), 2u);
    // 1e15 is held at the largest 32-bit integer, 2147483647, and then divided by 1000. Converting
    // such a value without a range check is undefined in C++.
    EXPECT_FLOAT_EQ(mod->effects[0].scale, 2147483.647f);
    expectVec3(mod->effects[0].rotation, 0, -2147483648.0f, 30, "NaN is 0, the low end saturates");
}

TEST_F(ModText, NewerVersionsAreReadAsKeyed) {
    CapturedErrors errors;
    ASSERT_TRUE(read(mod_fixtures::keyedMod(9)));
    // The higher version is reported but does not stop the read; the text is otherwise the same as
    // for version 7.
    EXPECT_EQ(errors.count("ERROR: You use mod file version > 8"), 1) << errors.joined();
    EXPECT_EQ(mod->version, 9);
    EXPECT_EQ(mod->modelPath, "eff/hero/body.c3b");
    EXPECT_EQ(mod->effects.size(), 2u);
}

TEST_F(ModText, KeyedEndsAndFailures) {
    struct Case {
        std::string text;
        bool ok;
        const char* why;
    } cases[] = {
        {"7 3" + k(keys::kModel) + "m.c3b", true, "the end of the text ends the sections"},
        {"7 1" + k(keys::kEffects) + "1" + k(keys::kModelEffects), true, "a missing count is 0"},
        {"7 2" + k(keys::kModel) + "m.c3b zzzz x", false, "an unknown top-level key"},
        {"7 1" + k(keys::kPee) + "8 1", false, "a pee block without a name"},
        {"7 1" + k(keys::kModel) + "../up.c3b", false, "a model outside the resource folder"},
        {"7 1" + k(keys::kEffects) + "1" + k(keys::kModelEffects) + "1 /abs.gfx", false, "an absolute effect path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.text), c.ok) << c.why;
        // Checked only for texts that read well: none of them has anything after its sections.
        if (c.ok) { EXPECT_EQ(mod->extData, nullptr) << c.why; }
    }
    // Read again because each read() replaces the record, so the loop leaves only that of its last
    // case.
    ASSERT_TRUE(read("7 3" + k(keys::kModel) + "m.c3b"));
    EXPECT_EQ(mod->modelPath, "eff/m.c3b");
    EXPECT_FALSE(read("7 2" + k(keys::kModel) + "m.c3b zzzz"));
    EXPECT_EQ(mod->modelPath, "eff/m.c3b") << "what was read before the failure stays";
    ASSERT_TRUE(read("7 1" + k(keys::kEffects) + "1" + k(keys::kModelEffects)));
    EXPECT_TRUE(mod->effects.empty());
}

TEST_F(ModText, WithoutAResourcePathKeyedNamesStandInTheResourceFolder) {
    Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath("");
    ASSERT_TRUE(read("7 3" + k(keys::kModel) + "m.c3b" + k(keys::kAnimation) + "a.c3b" + k(keys::kEffects) + "1" +
                     k(keys::kModelEffects) + "1 fx\\s.gfx 0 0 0 1000 0 0 0"));
    // Joining with a slash regardless of the prefix would give /m.c3b.
    EXPECT_EQ(mod->modelPath, "m.c3b") << "not at the file system's root";
    EXPECT_EQ(mod->animPath, "a.c3b");
    ASSERT_EQ(mod->effects.size(), 1u);
    EXPECT_EQ(mod->effects[0].path, "fx/s.gfx");
    EXPECT_FALSE(read("5 1" + k(keys::kFolder) + "/")) << "old files need a root";
}

TEST_F(ModText, OldLayouts) {
    const double kHalfPi = M_PI / 2;
    // The first pee file decides the model: a\skin.pee gives a.c3b under the root, a bare skin.pee
    // gives none. A clip name has its last three characters replaced by c3b, so run.c3t becomes
    // run.c3b and run.anim becomes run.ac3b.
    struct Case {
        std::string text;
        const char* root;
        const char* model;
        const char* anim;
        std::vector<std::string> pees;
    } cases[] = {
        {"1 0 0 0 1 1 1 chars a\\skin.pee b.pee", "eff/chars", "eff/chars/a.c3b", "", {"a/skin.pee", "b.pee"}},
        {"2 0 0 0 1 1 1 chars unused anim\\run.c3t hero\\skin.pee x.pee y.pee", "eff/chars", "eff/chars/hero.c3b",
         "eff/chars/anim/run.c3b", {"hero/skin.pee", "x.pee", "y.pee"}},
        {"3 2 0 0 0 1 1 1 /chars u run.anim 2 skin.pee body.pee 0 n", "eff/chars", "", "eff/chars/run.ac3b",
         {"skin.pee", "body.pee"}},
        {"5 4" + k(keys::kFolder) + "/chars" + k(keys::kAnimation) + "u run.c3t" + k(keys::kPee) +
             "1 hero\\skin.pee" + k(keys::kBounds) + "1 2 3 4 5 6",
         "eff/chars", "eff/chars/hero.c3b", "eff/chars/run.c3b", {"hero/skin.pee"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(read(c.text)) << c.text;
        EXPECT_EQ(mod->rootPath, c.root) << c.text;
        EXPECT_EQ(mod->modelPath, c.model) << c.text;
        EXPECT_EQ(mod->animPath, c.anim) << c.text;
        // Pee names stay relative to the root and in file order, with backslashes turned into
        // slashes.
        EXPECT_EQ(mod->peeFiles, c.pees) << c.text;
        EXPECT_TRUE(mod->peeMaterials.empty());
    }

    // Legacy effect lists: thousandths of a degree about y, in radians.
    ASSERT_TRUE(read("4 3 0 0 0 1 1 1 chars u a.c3t 1 p\\s.pee 1 n fx\\ 1 s.gfx 1 2 3 1500 90000 1 t.gfx Bone L\n"
                     "2000 -90000"));
    EXPECT_EQ(mod->effectPath, "eff/fx");
    ASSERT_EQ(mod->effects.size(), 1u);
    EXPECT_EQ(mod->effects[0].path, "eff/fx/s.gfx");
    expectVec3(mod->effects[0].position, 1, 2, 3, "legacy position");
    EXPECT_FLOAT_EQ(mod->effects[0].scale, 1.5f);
    // 90000 thousandths are 90 degrees, which is half of pi in radians.
    expectVec3(mod->effects[0].rotation, 0, float(kHalfPi), 0, "legacy yaw");
    ASSERT_EQ(mod->attachments.size(), 1u);
    // The bone name runs to the line break, so the scale and angle must stand on the next line.
    EXPECT_EQ(mod->attachments[0].boneName, "Bone L");
    EXPECT_FLOAT_EQ(mod->attachments[0].scale, 2.0f);
    expectVec3(mod->attachments[0].rotation, 0, float(-kHalfPi), 0, "legacy bone yaw");
    // The old bone list holds only a scale and an angle, so the position stays zero.
    expectVec3(mod->attachments[0].position, 0, 0, 0, "legacy bone position");

    // Version 6 reads the keyed effect sections and keeps the folder's trailing '/'.
    ASSERT_TRUE(read("6 2" + k(keys::kFolder) + "c" + k(keys::kEffects) + "fx/ 1" + k(keys::kModelEffects) +
                     "1 s.gfx 0 0 0 1000 0 7 0"));
    EXPECT_EQ(mod->effectPath, "eff/fx/");
    ASSERT_EQ(mod->effects.size(), 1u);
    // The kept slash and the joining one both remain in the path.
    EXPECT_EQ(mod->effects[0].path, "eff/fx//s.gfx");
    // Keyed rotations are whole degrees, so 7 stays 7, unlike the radians of version 4.
    expectVec3(mod->effects[0].rotation, 0, 7, 0, "keyed rotation in version 6");
}

TEST_F(ModText, OldLayoutFailures) {
    struct Case {
        std::string text;
        const char* why;
    } cases[] = {
        {"5 1" + k(keys::kBounds) + "1 2 3 4 5 6", "no folder: empty root"},
        {"6 2" + k(keys::kFolder) + "c" + k(keys::kModel) + "m.c3b", "a key of the newer files"},
        {"2 0 0 0 1 1 1 ../up u a.c3t", "a folder above the resources"},
        {"2 0 0 0 1 1 1 chars u a.c3t ..\\..\\x.pee", "a pee file above the root"},
        {"2 0 0 0 1 1 1 chars u ..\\a.c3t", "a clip above the root"},
    };
    // The last case shows that the limit is the mod's own root: eff/chars/../a.c3b would still lie
    // under eff/, yet it is refused. Backslash steps count like slashes.
    for (const Case& c : cases) EXPECT_FALSE(read(c.text)) << c.why;
}

TEST_F(ModText, AFirstWordThatIsNoNumberIsNoVersion) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"sparks.gfx\n", false},
        {"version 7 1" + k(keys::kModel) + "m.c3b", false},
        {"x7 1" + k(keys::kModel) + "m.c3b", true},
        {"+7 1" + k(keys::kModel) + "m.c3b", true},
        {"7 1" + k(keys::kModel) + "m.c3b", true},
    };
    // What counts is the first word alone: x7 and +7 are taken as 7, while version is refused
    // although a 7 follows it.
    for (const Case& c : cases) EXPECT_EQ(read(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace engine
