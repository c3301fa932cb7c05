// Program states: sampler units and twin references, clones, empty-program states carrying
// values into real ones, and reapplying unchanged values without GL calls.
#include "engine/renderer/GLProgramState.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Texture2DProxy.h"
#include "tests/engine/renderer/CountingGL.h"
#include "tests/engine/renderer/RenderThreadTest.h"

namespace engine {
namespace {

using testing::glCalls;

// CC_PMatrix has no declaration here, so creating the program has to supply one.
constexpr const char* kVertex =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nvarying vec2 v_texCoord;\n"
    "void main() { v_texCoord = a_texCoord; gl_Position = CC_PMatrix * a_position; }\n";
// Each uniform takes part in the colour, so the GLSL compiler has no reason to drop one as
// inactive.
constexpr const char* kFragment =
    "uniform sampler2D u_first;\nuniform sampler2D u_second;\nuniform vec4 u_tint;\nuniform float u_value;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { gl_FragColor = texture2D(u_first, v_texCoord) * texture2D(u_second, v_texCoord) * u_tint * "
    "u_value; }\n";

// A program object that never met GL, as empty-program states sit on.
struct EmptyProgram : GLProgram {};

TEST(GLEmptyProgramStateTest, TheFirstSetterFixesTheTypeAndCopiesGoThroughIt) {
    auto* program = new EmptyProgram();
    GLEmptyProgramState* empty = GLEmptyProgramState::create(program);
    empty->retain();
    empty->setUniformFloat("u_value", 0.25f);
    // The type stays float from the first call, but the value is still replaced: the copy below is
    // expected to hold 9, the first component, and not 0.25.
    empty->setUniformVec4("u_value", 9, 8, 7, 6);
    empty->setUniformVec4("u_tint", 1, 2, 3, 4);
    EXPECT_EQ(program->getUniform("u_value")->type, static_cast<GLenum>(GL_FLOAT));
    // Three setter calls, but only two names.
    EXPECT_EQ(empty->getUniformCount(), 2u);
    EXPECT_TRUE(empty->isEmptyProgramState());

    // A second empty state stands in for the real one: it takes the names it is given.
    auto* other = new EmptyProgram();
    GLEmptyProgramState* target = GLEmptyProgramState::create(other);
    target->retain();
    // The target's program has no uniforms of its own yet, so both names and their types have to
    // arrive with the copy.
    empty->copyUniformsTo(target);
    EXPECT_FLOAT_EQ(target->getUniformValue("u_value")->getFloats()[0], 9);
    EXPECT_EQ(other->getUniform("u_value")->type, static_cast<GLenum>(GL_FLOAT));
    EXPECT_FLOAT_EQ(target->getUniformValue("u_tint")->getFloats()[3], 4);
    // The states go before the programs they sit on, whose references from new are released last.
    empty->release();
    target->release();
    program->release();
    other->release();
}

TEST(GLEmptyProgramStateTest, NoStateWithoutAProgram) {
    EXPECT_EQ(GLProgramState::create(nullptr), nullptr);
    EXPECT_EQ(GLEmptyProgramState::create(nullptr), nullptr);
}

class GLProgramStateTest : public testing::RenderThreadTest {};

TEST_F(GLProgramStateTest, SamplersKeepTheirUnitsAndTheStateHoldsItsTwins) {
    // The task only collects numbers, which are checked after it. A failed ASSERT inside leaves
    // just the lambda; these zeros then fail the checks below.
    GLuint firstUnit = 0, secondUnit = 0, reboundUnit = 0;
    int oldCount = 0, newCount = 0, clonedCount = 0;
    onRenderThread([&] {
        GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
        ASSERT_NE(program, nullptr);
        GLProgramState* state = GLProgramState::create(program);
        state->retain();
        auto* a = new Texture2DProxy();
        auto* b = new Texture2DProxy();
        auto* c = new Texture2DProxy();
        state->setUniformTexture("u_first", a);
        state->setUniformTexture("u_second", b);
        firstUnit = state->getTextureUnit("u_first");
        secondUnit = state->getTextureUnit("u_second");
        // Setting another texture under the same name must reuse unit 1 and not take a third unit.
        state->setUniformTexture("u_first", c);
        reboundUnit = state->getTextureUnit("u_first");
        // Only the test's reference from new is left on the replaced twin, while the new one has
        // the test's and the state's.
        oldCount = a->getReferenceCount();
        newCount = c->getReferenceCount();
        GLProgramState* copy = state->clone();
        copy->retain();
        state->release();
        PoolManager::getInstance()->getRenderPool()->clearRenderPool();  // the first state dies here
        // With the first state gone, 2 means the test's reference and the clone's. A clone that
        // copied the pointer without retaining it would leave 1.
        clonedCount = c->getReferenceCount();
        copy->release();
        for (Texture2DProxy* twin : {a, b, c}) twin->release();
    });
    EXPECT_EQ(firstUnit, 1u);
    EXPECT_EQ(secondUnit, 2u);
    EXPECT_EQ(reboundUnit, 1u);
    EXPECT_EQ(oldCount, 1) << "the old twin was released";
    EXPECT_EQ(newCount, 2);
    EXPECT_EQ(clonedCount, 2) << "the clone holds its own reference";
}

TEST_F(GLProgramStateTest, ReapplyingUnchangedValuesMakesNoGLCall) {
    std::size_t firstApply = 0, secondApply = 0;
    int tintCalls = 0;
    std::vector<std::string> second;
    onRenderThread([&] {
        GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
        ASSERT_NE(program, nullptr);
        GLProgramState* state = GLProgramState::create(program);
        auto* twin = new Texture2DProxy();
        // One twin serves both samplers, as only the calls matter here and not the image.
        state->setUniformTexture("u_first", twin);
        state->setUniformTexture("u_second", twin);
        state->setUniformVec4("u_tint", 1, 1, 1, 1);
        state->setUniformFloat("u_value", 1);
        state->setUniformFloat("u_unknown", 1);  // not in the program: ignored
        // Counting starts after the program is built and the values are set, so the log holds only
        // what apply does. Calls are forwarded, so GL really receives the values.
        testing::CountingGL counting(true);
        state->apply(dmath::Mat4::identity());
        firstApply = glCalls().calls.size();
        glCalls().clear();
        state->apply(dmath::Mat4::identity());
        // The calls are copied out so that a failure can print the first unwanted one.
        second = glCalls().calls;
        secondApply = glCalls().calls.size();
        // A change in one component of four is enough to send the whole vector again.
        state->setUniformVec4("u_tint", 1, 0, 1, 1);
        // Cleared after the setter, so only calls made by apply are counted.
        glCalls().clear();
        state->apply(dmath::Mat4::identity());
        tintCalls = glCalls().count("uniform4f");
        twin->release();
    });
    EXPECT_GT(firstApply, 0u);
    EXPECT_EQ(secondApply, 0u) << (second.empty() ? "" : second.front());
    EXPECT_EQ(tintCalls, 1);
}

TEST_F(GLProgramStateTest, AttributesReachGLOnlyWhenEnabled) {
    // Starts at 1 because 0 is the expected answer: a task that stopped early must not pass.
    std::size_t withNone = 1;
    int pointers = 0;
    std::uint32_t mask = 0;
    onRenderThread([&] {
        GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
        ASSERT_NE(program, nullptr);
        GLProgramState* state = GLProgramState::create(program);
        testing::CountingGL counting(true);
        // No attribute has been set yet, so applying must not touch GL at all.
        state->applyAttributes(true);
        withNone = glCalls().calls.size();
        // Static, because the setter is given only the address and the array has to be there when
        // the attributes are applied later.
        static const float positions[8] = {};
        state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, positions);
        // The shader has no such attribute, so this call must add neither a bit to the mask nor a
        // pointer call.
        state->setVertexAttribPointer("a_missing", 2, GL_FLOAT, GL_FALSE, 0, positions);
        mask = state->getVertexAttribsFlags();
        state->applyAttributes(true);
        // Read before the last apply, so it covers a single one. One call is expected, for
        // a_position; a_texCoord is in the shader but was never given a pointer.
        pointers = glCalls().count("vertexAttribPointer");
        state->applyAttributes(true);
    });
    EXPECT_EQ(withNone, 0u);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(pointers, 1);
}

}  // namespace
}  // namespace engine
