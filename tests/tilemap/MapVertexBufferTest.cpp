// The scene manager's vertex-buffer test on a real GL context: its calls run on the render
// thread (the game thread has no context) and are done when it returns, leaving both buffer
// targets unbound and no GL error behind.
#include <gtest/gtest.h>

#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "tests/support/GLTestFixture.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine::testing {
namespace {

struct BufferState {
    GLint arrayBinding = -1;
    GLint elementBinding = -1;
    GLenum error = GL_NO_ERROR;
};

class MapVertexBufferTest : public GLTestFixture {
protected:
    template <class Action>
    void onRenderThread(Action action) {
        ThreadTaskManager* tasks = ThreadTaskManager::getInstance();
        tasks->postRenderFlushTask(action);
        tasks->flushRenderThread();
    }
    BufferState readState() {
        BufferState state;
        onRenderThread([&] {
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &state.arrayBinding);
            glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &state.elementBinding);
            state.error = glGetError();
        });
        return state;
    }
};

TEST_F(MapVertexBufferTest, TestVBORunsOnTheRenderContextAndLeavesItClean) {
    GLuint sentinels[2] = {0, 0};
    onRenderThread([&] {
        while (glGetError() != GL_NO_ERROR) {
        }
        glGenBuffers(2, sentinels);
        glBindBuffer(GL_ARRAY_BUFFER, sentinels[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sentinels[1]);
    });
    ASSERT_NE(sentinels[0], 0u);
    const BufferState before = readState();
    ASSERT_EQ(before.arrayBinding, static_cast<GLint>(sentinels[0]));
    ASSERT_EQ(before.elementBinding, static_cast<GLint>(sentinels[1]));

    // Twice: the second call reuses the process-wide zero buffers.
    for (int call = 0; call < 2; ++call) {
        CCSwMapSceneManager::getInstance()->testVBO();
        const BufferState after = readState();
        EXPECT_EQ(after.arrayBinding, 0) << "call " << call;
        EXPECT_EQ(after.elementBinding, 0) << "call " << call;
        EXPECT_EQ(after.error, static_cast<GLenum>(GL_NO_ERROR)) << "call " << call;
        onRenderThread([&] {
            glBindBuffer(GL_ARRAY_BUFFER, sentinels[0]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sentinels[1]);
        });
    }
    onRenderThread([&] {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, sentinels);
    });
}

}  // namespace
}  // namespace engine::testing
