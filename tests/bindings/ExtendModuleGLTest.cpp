// C_extend's frame-buffer jobs from scripts: each answers once, in the render thread's frame,
// through its CCallFunc with the answer ahead of the action's own arguments; jobs that cannot
// answer call nothing, and what a job held is let go once it is done.
#include "ResourceGLHost.h"
#include "bindings/ExtendModule.h"
#include "engine/renderer/FrameBuffer.h"
#include "script/BuiltinModules.h"
#include "script/RefObject.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

class ExtendModuleGL : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        ASSERT_NE(Python::installModule("C_extend", PyInit_C_extend), nullptr);
    }
};

TEST_F(ExtendModuleGL, ExecJobsAnswerThroughTheirCallFuncOnce) {
    run("import C_extend, gc, weakref\n"
        "got = []\n"
        "def cb(*args): got.append(args)\n"
        "class Param: pass\n"
        "fb = CFrameBuffer(8, 8)\n"
        "fb.ApplyFBO(); fb.RestoreFBO()");
    upload("");
    run("C_extend.AddExecJob('GetDefaultFramebufferName', callFunc=CCallFunc(cb, 'default'))\n"
        "C_extend.AddExecJob('GetSpecificFramebufferName', fb, CCallFunc(cb, 'specific'))\n"
        "C_extend.AddExecJob('SomethingElse', fb, CCallFunc(cb, 'never'))\n"
        "C_extend.AddExecJob('GetSpecificFramebufferName', None, CCallFunc(cb, 'no frame buffer'))\n"
        "held = Param(); probe = weakref.ref(held)\n"
        "C_extend.AddExecJob('GetDefaultFramebufferName', param=held)\n"
        "del held");
    ASSERT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(got)") >= 2; }));
    frames(3);  // nothing more comes
    auto* frameBuffer = dynamic_cast<FrameBuffer*>(Python::liveRef(eval("fb").get()));
    ASSERT_NE(frameBuffer, nullptr);
    upload("");  // the render thread is idle while its twin's name is read
    ASSERT_NE(frameBuffer->getProxy(), nullptr);
    const GLuint name = frameBuffer->getProxy()->getFBO();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(evalText("repr(got)"), "[(0, 'default'), ((" + std::to_string(name) + ", 0), 'specific')]");
    EXPECT_EQ(evalLong("gc.collect() >= 0 and probe() is None"), 1);  // the param was dropped
    EXPECT_EQ(raised("C_extend.AddExecJob('GetDefaultFramebufferName', callFunc=cb)"), "TypeError");
    EXPECT_EQ(raised("C_extend.AddExecJob(5)"), "TypeError");
}

}  // namespace
}  // namespace engine::testing
