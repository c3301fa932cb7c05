/*
 * Runs script tests together with a real render thread, in frames the test asks for.
 */
#include "ResourceGLHost.h"

#include <chrono>
#include <thread>

#include "files/FileUtils.h"

namespace engine::testing {

void ResourceBindingGLTest::SetUp() {
    // GL comes up before the script host and goes down after it, so script objects are torn down
    // while the render thread's fixture still exists.
    gl_.SetUp();
    ResourceBindingTest::SetUp();
    run("import os\nfolder = r'" + folder_.string() + "'");
}

void ResourceBindingGLTest::TearDown() {
    ResourceBindingTest::TearDown();
    gl_.TearDown();
}

void ResourceBindingGLTest::upload(const std::string& code) {
    run(code);
    gl_.runFrameAndWait();
}

void ResourceBindingGLTest::frames(int count) {
    for (int i = 0; i < count; ++i) {
        // Workers hand their results back through both game-thread queues.
        if (FileUtils* files = FileUtils::getInstance()) files->runAllMainThreadFunctions();
        gl_.runFrameAndWait();
        // The pause gives workers time to finish between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace engine::testing
