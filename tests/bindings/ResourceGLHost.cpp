#include "ResourceGLHost.h"

namespace engine::testing {

void ResourceBindingGLTest::SetUp() {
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
    for (int i = 0; i < count; ++i) gl_.runFrameAndWait();
}

}  // namespace engine::testing
