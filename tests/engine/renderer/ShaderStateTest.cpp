/*
 * Checks how shader states come by their programs and program states, and how they give them up.
 * The sources are written to temporary files, shader states are created on the game thread, and
 * the program state is then asked for on the render thread, where compiling needs the GL context.
 * The two flags given at creation decide what is shared: the first the program, the second the
 * program state on top of it. The remaining tests cover missing files, sources that do not
 * compile, a release that comes before the compile, and a state without a GL program.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderSources.h"
#include "engine/renderer/ShaderState.h"
#include "tests/engine/renderer/RenderGroupTestSupport.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

class ShaderStateTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        vertexFile = folder.write("colour.vert", shaders::ShaderPositionColor_vert);
        fragmentFile = folder.write("colour.frag", shaders::ShaderPositionColor_frag);
    }
    // Handles stay alive (retained) for the test's checks.
    ShaderState* fromFiles(bool cache, bool shared) {
        // Creation gives null when a file is missing, so the result is checked before it is
        // retained. The test that receives a state owes it one release.
        ShaderState* state = ShaderState::create(vertexFile, fragmentFile, "", cache, shared);
        if (state) state->retain();
        return state;
    }
    // The returned pointer is not retained here, so it is to be used while the shader state that
    // supplied it is still held.
    static GLProgramState* programStateOf(ShaderState* state) {
        GLProgramState* result = nullptr;
        onRenderThread([&] { result = state->getProgramState(); });
        return result;
    }

    TempFolder folder;
    std::string vertexFile, fragmentFile;
};

TEST_F(ShaderStateTest, IdenticalFlagsShareProgramsAndStates) {
    ShaderState* sharedA = fromFiles(true, true);
    ShaderState* sharedB = fromFiles(true, true);
    // Cached but not shared: this state gets a program state of its own over the same program, so
    // uniforms set on it do not mix with those of the shared pair.
    ShaderState* cachedOwnState = fromFiles(true, false);
    // Without the cache flag two states built from the same files get two programs, even though
    // the shared flag is set; neither is the cached one.
    ShaderState* uncachedA = fromFiles(false, true);
    ShaderState* uncachedB = fromFiles(false, true);
    ASSERT_TRUE(sharedA && sharedB && cachedOwnState && uncachedA && uncachedB);

    GLProgramState* a = programStateOf(sharedA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(programStateOf(sharedB), a);
    GLProgramState* own = programStateOf(cachedOwnState);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, a);
    EXPECT_EQ(own->getGLProgram(), a->getGLProgram());

    GLProgramState* ua = programStateOf(uncachedA);
    GLProgramState* ub = programStateOf(uncachedB);
    ASSERT_TRUE(ua && ub);
    EXPECT_NE(ua->getGLProgram(), ub->getGLProgram());
    EXPECT_NE(ua->getGLProgram(), a->getGLProgram());
    for (ShaderState* state : {sharedA, sharedB, cachedOwnState, uncachedA, uncachedB}) state->release();
}

TEST_F(ShaderStateTest, MissingFilesAndFailedCompilesLeaveNoProgramState) {
    CapturedErrors errors;
    // Missing files fail at creation, on the game thread, so no render task is needed to see the
    // null. The vertex and the fragment file are reported by different messages.
    EXPECT_EQ(ShaderState::create("missing/none.vert", fragmentFile, "", true, true), nullptr);
    EXPECT_EQ(ShaderState::create(vertexFile, "missing/none.frag", "", true, true), nullptr);
    EXPECT_TRUE(errors.contains("ERROR: GLProgram::initWithFilenames: vShader file not found:"));
    EXPECT_TRUE(errors.contains("ERROR: ShaderState::create: fShader file not found:"));

    // Unusable sources still give an object, because they are not compiled at this point. The
    // failure shows up later, as a null program state on the render thread.
    ShaderState* broken = ShaderState::createWithByteArrays("not a shader", "nor this", "", "broken", true, true);
    broken->retain();
    EXPECT_EQ(programStateOf(broken), nullptr);
    broken->release();
}

TEST_F(ShaderStateTest, AReleaseBeforeTheCompileStillGivesTheStateUpOnce) {
    // This state holds the shared program state throughout, so its reference count can be read
    // both before and after the short-lived one.
    ShaderState* keeper = fromFiles(true, true);
    GLProgramState* shared = programStateOf(keeper);
    ASSERT_NE(shared, nullptr);
    int before = 0;
    onRenderThread([&] { before = shared->getReferenceCount(); });

    // Created and released in one game frame: its creation and release tasks run in order.
    auto* early = new ShaderState();
    // The key joins the two paths with plus signs. The count below says something only if this key
    // names the same cached entry that the keeper holds.
    early->initWithByteArrays(shaders::ShaderPositionColor_vert, shaders::ShaderPositionColor_frag, "", vertexFile + "+" + fragmentFile + "+",
                              true, true);
    early->release();
    // Frames are run so that both tasks reach the render thread before the count is read again.
    for (int i = 0; i < 3; ++i) runFrameAndWait();
    int after = 0;
    onRenderThread([&] { after = shared->getReferenceCount(); });
    // A reference that was never given up would leave the count higher, and one given up twice
    // would leave it lower.
    EXPECT_EQ(after, before);
    keeper->release();
}

TEST_F(ShaderStateTest, AnEmptyStateTakesUniformsOfAnyName) {
    auto* empty = new ShaderState();
    ASSERT_TRUE(empty->initWithEmptyProgram());
    onRenderThread([&] {
        GLProgramState* state = empty->getProgramState();
        // A failed ASSERT inside the lambda leaves just the lambda, so the release below still
        // takes place.
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->isEmptyProgramState());
        state->setUniformFloat("u_anything", 2.5f);
        EXPECT_NE(state->getUniformValue("u_anything"), nullptr);
        // There is a program object, but its GL name is 0. No linked program is there to say which
        // uniforms exist, so a made-up name is accepted and its value kept.
        EXPECT_EQ(state->getGLProgram()->getProgram(), 0u);
    });
    empty->release();
}

}  // namespace
}  // namespace engine::testing
