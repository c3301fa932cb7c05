/*
 * Checks how an ImageObject loads pictures, both at once and through the load worker, and what it
 * reports at each stage. In asynchronous mode getResState reads 1 while a decode is pending, 2
 * once it has succeeded and 3 after a failure. The tests wait for the worker to run dry before
 * they read a result, then call update(0) on the game scheduler to run what the worker handed to
 * the game thread.
 */
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/ImageObject.h"

using engine::ImageObject;

TEST(ImageObject, NamesTheFormatOfItsImage) {
    imagetest::TempDir dir;
    imagetest::convert("-size 2x2 xc:red " + dir.path("a.png"));
    // An object without a picture answers "unknown" and refuses to save, rather than failing on
    // the absent image.
    ImageObject* empty = ImageObject::create();
    EXPECT_STREQ(empty->getFormatName(), "unknown");
    EXPECT_FALSE(empty->saveToFile(dir.path("b.png")));
    ImageObject* png = ImageObject::create(dir.path("a.png"), false, false);
    ASSERT_NE(png, nullptr);
    EXPECT_STREQ(png->getFormatName(), "png");
    EXPECT_TRUE(png->saveToFile(dir.path("b.png")));
    // A failed load through create gives a null pointer, not an object in a failed state.
    EXPECT_EQ(ImageObject::create("nonexistent/a.png", false, false), nullptr);
    const std::vector<uint8_t> pkm = imagetest::fixture("etc1_7x3.pkm");
    ImageObject* etc = ImageObject::create();
    ASSERT_TRUE(etc->initWithImageData(pkm.data(), pkm.size(), false, false, 0));
    EXPECT_STREQ(etc->getFormatName(), "etc");
}

TEST(ImageObject, DecodesOnTheLoadWorkerInAsynchronousMode) {
    imagetest::TempDir dir;
    imagetest::convert("-size 3x2 xc:blue " + dir.path("a.png"));
    ImageObject* object = ImageObject::create();
    // Paired with the release at the end, this keeps the object alive across the worker and
    // scheduler steps.
    object->retain();
    object->setAsyncCallback(true, nullptr);
    // In asynchronous mode true only means that the decode was accepted. The picture may be read
    // after the wait below.
    ASSERT_TRUE(object->initWithImageFile(dir.path("a.png"), false, false));
    engine::ThreadTaskManager::getInstance()->waitForEmpty(engine::ThreadTaskManager::kLoadWorker);
    EXPECT_EQ(object->getImage()->getWidth(), 3);
    // The state is already 2 before the scheduler runs, so it does not depend on update.
    EXPECT_EQ(object->getResState(), 2);
    engine::getGameScheduler()->update(0);
    EXPECT_STREQ(object->getFormatName(), "png");
    engine::testing::CapturedErrors errors;
    EXPECT_FALSE(object->initWithImageFile("nonexistent/a.png", false, false));
    EXPECT_TRUE(errors.contains("ImageObject: Image::initWithImageFile: file not found:nonexistent/a.png"));
    // An absolute path is looked at too: no decode is posted for a file that is not there.
    const std::string missing = dir.path("missing.png");
    // Taken before the refused load, so that the comparison afterwards shows no extra reference
    // was left behind.
    const int references = object->getReferenceCount();
    EXPECT_FALSE(object->initWithImageFile(missing, false, false));
    EXPECT_TRUE(errors.contains("ImageObject: Image::initWithImageFile: file not found:" + missing));
    EXPECT_EQ(object->getReferenceCount(), references);
    EXPECT_EQ(object->getResState(), 3);
    // A file that is there but does not decode fails on the worker, in the same state.
    const std::string broken = dir.path("broken.png");
    { std::ofstream(broken) << "not a picture"; }
    // The file exists, so the call succeeds here, and the failure shows only in the state after
    // the worker has run.
    EXPECT_TRUE(object->initWithImageFile(broken, false, false));
    engine::ThreadTaskManager::getInstance()->waitForEmpty(engine::ThreadTaskManager::kLoadWorker);
    EXPECT_EQ(object->getResState(), 3);
    engine::getGameScheduler()->update(0);  // the worker's error line reaches the game thread
    EXPECT_TRUE(errors.contains("Engine Error->ImageObject::initWithImageFile:" + broken));
    object->release();
}

// While the load worker decodes, the image is the worker's: nothing reads or writes it.
TEST(ImageObject, KeepsOutOfTheImageWhileTheWorkerDecodes) {
    imagetest::TempDir dir;
    imagetest::convert("-size 3x2 xc:blue " + dir.path("a.png"));
    imagetest::convert("-size 5x4 xc:red " + dir.path("b.jpg"));
    ImageObject* object = ImageObject::create(dir.path("a.png"), false, false);
    ASSERT_NE(object, nullptr);
    object->retain();

    auto* loader = engine::ThreadTaskManager::getInstance()->getThreadTasks(engine::ThreadTaskManager::kLoadWorker);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // This task blocks the worker until the gate opens, so the decode queued after it stays
    // pending while the checks run. A shared_future is used because it can be copied into the
    // lambda.
    loader->enqueue([opened] { opened.wait(); });
    object->setAsyncCallback(true, nullptr);
    ASSERT_TRUE(object->initWithImageFile(dir.path("b.jpg"), false, false));
    EXPECT_EQ(object->getResState(), 1);
    // The object already held a decoded PNG, yet its name and image are withheld as soon as a new
    // decode is pending.
    EXPECT_STREQ(object->getFormatName(), "unknown");
    EXPECT_EQ(object->getImage(), nullptr);
    EXPECT_FALSE(object->saveToFile(dir.path("c.png")));
    const std::vector<uint8_t> pixels(2 * 2 * 4, 255);
    // The 16 bytes are more than the 4 that 2 x 2 pixels need at 8 bits, so the refusal comes from
    // the pending decode and not from the size.
    EXPECT_FALSE(object->initWithRawData(pixels.data(), pixels.size(), 2, 2, 8, false));
    // The gate must open before the wait below, which would otherwise never return.
    gate.set_value();

    engine::ThreadTaskManager::getInstance()->waitForEmpty(engine::ThreadTaskManager::kLoadWorker);
    EXPECT_EQ(object->getResState(), 2);
    EXPECT_STREQ(object->getFormatName(), "jpg");
    ASSERT_NE(object->getImage(), nullptr);
    // A width of 5 belongs to b.jpg. The earlier a.png was 3 wide, so the new picture has replaced
    // it.
    EXPECT_EQ(object->getImage()->getWidth(), 5);
    engine::getGameScheduler()->update(0);
    object->release();
}
