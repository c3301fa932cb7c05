/*
 * Checks how clips are built from key data or model files and how long the shared cache keeps
 * them. A clip gets one record per bone name, whose channel curves may be null when the data has
 * no usable keys for them. Clips loaded by path are kept in a process-wide cache under the path, a
 * "#" and the clip name, so equal requests return the same object. The cache holds a reference of
 * its own, which tests must clear or account for when they compare reference counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/3d/Bundle3DData.h"
#include "engine/base/Director.h"
#include "sprite3d/Animation3D.h"
#include "tests/sprite3d/SkeletonFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

class Animation3DTest : public test::RefPoolTest {
protected:
    void TearDown() override {
        // The cache is a singleton and would otherwise hand clips from this test to the next one.
        // The temporary directory goes too; removing it is harmless when the test wrote no file.
        Animation3DCache::getInstance()->removeAllAnimations();
        std::filesystem::remove_all(dir_);
        RefPoolTest::TearDown();
    }
    std::string writeModel(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir_);
        const std::string path = (dir_ / name).string();
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned and read.
        std::ofstream(path) << text;
        return path;
    }
    // The process id keeps test processes that run at the same time out of each other's files.
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("zq_anim3d_" + std::to_string(::getpid()));
};

TEST_F(Animation3DTest, BuildsOneRecordPerBoneAndDropsCurvesItCannotSearch) {
    Animation3DData data;
    data.totalTime = 2;
    data.rotationKeys["spin"] = {{0, {0, 0, 0, 1}}, {1, {0, 1, 0, 0}}};
    data.translationKeys["walk"] = {{0, {0, 0, 0}}, {0.5f, {1, 0, 0}}};
    // Key search needs times that do not fall. Only this channel is dropped, with one error naming
    // the bone, and the translation of "walk" survives.
    data.scaleKeys["walk"] = {{0.6f, {1, 1, 1}}, {0.2f, {2, 2, 2}}};  // decreasing
    data.translationKeys["empty"] = {};
    data.blendShapeKeys["face"][3] = {{0, 0}, {1, 100}};
    data.blendShapeKeys["face"][1] = {{0.5f, 50}};
    Animation3D* clip = Animation3D::createEmpty();
    testing::CapturedErrors errors;
    ASSERT_TRUE(clip->init(data));
    EXPECT_EQ(errors.lines().size(), 1u) << errors.joined();
    EXPECT_TRUE(errors.contains("walk"));
    EXPECT_FLOAT_EQ(clip->getDuration(), 2);

    const Animation3D::Curve* spin = clip->getBoneCurveByName("spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_NE(spin->rotCurve, nullptr);
    EXPECT_EQ(spin->translateCurve, nullptr);
    EXPECT_EQ(spin->scaleCurve, nullptr);
    const Animation3D::Curve* walk = clip->getBoneCurveByName("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk->translateCurve, nullptr);
    EXPECT_EQ(walk->scaleCurve, nullptr);
    // A name without keys still gets a record, so a found record does not mean that any channel in
    // it is set.
    const Animation3D::Curve* empty = clip->getBoneCurveByName("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->translateCurve, nullptr);
    EXPECT_EQ(clip->getBoneCurveByName("nobody"), nullptr);
    // Bones in the order their names first appear in the data.
    std::vector<std::string> names;
    for (const auto& [name, curve] : clip->getBoneCurves()) names.push_back(name);
    // Translation names come first and in key order, so "empty" precedes "walk" although it was
    // inserted later. "spin" has only rotation keys and follows them.
    EXPECT_EQ(names, (std::vector<std::string>{"empty", "walk", "spin"}));

    const Animation3D::BlendShapeCurves* face = clip->getBlendShapeCurves().find("face");
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->size(), 2u);
    float weight = 0;
    face->at(3)->weightCurve->evaluate(0.25f, &weight, EvaluateType::Linear);
    EXPECT_FLOAT_EQ(weight, 25);
}

TEST_F(Animation3DTest, ClipsLoadOncePerPathAndClipNameAndFailuresCacheNothing) {
    const std::string path = writeModel("walker.c3t", R"({"version": "0.7", "animations": [
        {"id": "walk", "length": 1.5, "bones": [{"boneId": "hip", "keyframes": [
            {"keytime": 0, "translation": [0, 0, 0]}, {"keytime": 1, "translation": [4, 0, 0]}]}]},
        {"id": "wave", "length": 0.5, "bones": [{"boneId": "arm", "keyframes": [
            {"keytime": 0, "rotation": [0, 0, 0, 1]}]}]}]})");
    Animation3D* walk = Animation3D::create(path, "walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->getDuration(), 1.5f);
    EXPECT_EQ(walk->getSourceName(), path);
    // The curve writes three components, so the buffer must hold three floats. Halfway between x 0
    // and 4 the value is 2.
    float x[3];
    walk->getBoneCurveByName("hip")->translateCurve->evaluate(0.5f, x, EvaluateType::Linear);
    EXPECT_FLOAT_EQ(x[0], 2);
    EXPECT_EQ(Animation3D::create(path, "walk"), walk);
    EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#walk"), walk);
    // An empty clip name takes the first clip under its own key.
    Animation3D* first = Animation3D::create(path);
    ASSERT_NE(first, nullptr);
    // The first clip is "walk" as well, yet it is a separate object, because the cache compares
    // keys and not contents.
    EXPECT_NE(first, walk);
    EXPECT_NE(first->getBoneCurveByName("hip"), nullptr);
    EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#"), first);

    testing::CapturedErrors errors;
    // The same missing name is asked for twice to show that a failure is not remembered: each try
    // reports again. With the missing file that makes three errors, and the cache still holds just
    // the two good clips.
    for (const char* clipName : {"run", "run"}) EXPECT_EQ(Animation3D::create(path, clipName), nullptr);
    EXPECT_EQ(Animation3D::create(path + ".missing", "walk"), nullptr);
    EXPECT_EQ(errors.count("Animation3D::create file not load!"), 3) << errors.joined();
    EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#run"), nullptr);
    EXPECT_EQ(Animation3DCache::getInstance()->size(), 2u);
}

// The restart road: clips of an ended run are read again by the next, not kept with their files'
// contents of then.
TEST_F(Animation3DTest, TheDirectorsEndLetsGoOfTheClips) {
    const std::string path = writeModel("walker.c3t", R"({"version": "0.7", "animations": [
        {"id": "walk", "length": 1.5, "bones": [{"boneId": "hip", "keyframes": [
            {"keytime": 0, "translation": [0, 0, 0]}]}]}]})");
    Animation3D* walk = Animation3D::create(path, "walk");
    ASSERT_NE(walk, nullptr);
    // The test's own reference keeps the clip alive for the count after the shutdown. Clearing the
    // pool first drops the pool's reference, so the one that disappears between the two counts can
    // only be the cache's.
    walk->retain();
    pool_.clear();
    const unsigned held = walk->getReferenceCount();
    Director::getInstance()->purgeDirector(true);
    Director::destroyInstance();
    EXPECT_EQ(Animation3DCache::getInstance()->getAnimation(path + "#walk"), nullptr);
    EXPECT_EQ(Animation3DCache::getInstance()->size(), 0u);
    EXPECT_EQ(walk->getReferenceCount(), held - 1) << "the cache's reference went";
    walk->release();
}

}  // namespace
}  // namespace engine
