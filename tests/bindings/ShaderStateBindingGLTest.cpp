// CShaderState through scripts: uniforms reach the render thread's program state in order.
#include "ResourceGLHost.h"
#include "bindings/BindingValues.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/UniformValue.h"

namespace engine::testing {
namespace {

using ShaderStateBinding = ResourceBindingGLTest;

// With no shader files given, the program state has no declared uniforms to hold names against, so
// each setter adds an entry for whatever name it is given.
TEST_F(ShaderStateBinding, AnEmptyProgramStateTakesUniformsOfAnyNameInOrder) {
    // glow is written twice on purpose: only if the posted writes run in script order does the
    // later 0.25 win over 1.0.
    upload("s = CShaderState()\n"
           "s.SetUniformFloat('glow', 1.0)\n"
           "s.SetUniformFloat('glow', 0.25)\n"
           "s.SetUniformInt('count', 7)\n"
           "s.SetUniformVec3('tint', 1, 2, 3)\n"
           "s.SetUniformMatrix('move', (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1))\n"
           "s.SetUniformTexture('tex', None)\n");
    auto* state = bindings::engineObject<ShaderState>(eval("s").get());
    ASSERT_NE(state, nullptr);
    GLProgramState* program = state->getProgramState();
    ASSERT_NE(program, nullptr);
    UniformValue* glow = program->getUniformValue("glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getUniform()->type, GLenum(GL_FLOAT));
    EXPECT_EQ(glow->getFloats()[0], 0.25f);
    ASSERT_NE(program->getUniformValue("count"), nullptr);
    EXPECT_EQ(program->getUniformValue("count")->getInt(), 7);
    EXPECT_EQ(program->getUniformValue("tint")->getFloats()[2], 3.0f);
    const float* move = program->getUniformValue("move")->getFloats();
    EXPECT_EQ(move[12], 5.0f);  // column-major: the translation is the fourth column
    EXPECT_EQ(move[14], 7.0f);
    // A texture of None makes no entry. The six calls therefore leave four uniforms: glow, written
    // twice but held once, count, tint and move.
    EXPECT_EQ(program->getUniformValue("tex"), nullptr);
    EXPECT_EQ(program->getUniformCount(), 4u);
}

TEST_F(ShaderStateBinding, CreateFromSourceAndFailures) {
    // An empty vertex source answers None without the error line, so the single line counted
    // further down can only come from the constructor with missing files.
    EXPECT_EQ(evalLong("CShaderState.CreateFromSource('', 'void main(){}') is None"), 1);
    EXPECT_EQ(logCount("ERROR:CShaderState create failed!"), 0);
    upload("t = CShaderState.CreateFromSource('attribute vec4 a_position; void main(){ gl_Position = a_position; }',"
           " 'uniform float k; void main(){ gl_FragColor = vec4(k); }')\n"
           "t.SetUniformFloat('k', 0.5)\nt.SetUniformFloat('absent', 1.0)");
    EXPECT_EQ(evalText("type(t).__name__"), "CShaderState");
    auto* state = bindings::engineObject<ShaderState>(eval("t").get());
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->getProgramState(), nullptr);
    ASSERT_NE(state->getProgramState()->getUniformValue("k"), nullptr);
    EXPECT_EQ(state->getProgramState()->getUniformValue("k")->getFloats()[0], 0.5f);
    // A state built from real shaders takes only uniforms its program has: k is stored, while
    // absent is dropped without an exception. The empty state of the first test would have
    // accepted both.
    EXPECT_EQ(state->getProgramState()->getUniformValue("absent"), nullptr);

    run("m = CShaderState('missing.vsh', 'missing.fsh')");
    EXPECT_EQ(logCount("ERROR:CShaderState create failed!"), 1);
    EXPECT_EQ(raised("m.SetUniformFloat('k', 1)"), "nothing");  // a dead state warns and answers None
    // The count is 1 because the setter was called once on the dead state.
    EXPECT_EQ(logCount("ShaderState SetUniformFloat failed!"), 1);
}

}  // namespace
}  // namespace engine::testing
