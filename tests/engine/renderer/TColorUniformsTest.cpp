// The T-colour program and uniforms on the real render thread.
#include <atomic>

#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/TColorManager.h"
#include "engine/renderer/TColorUniforms.h"
#include "engine/renderer/UniformValue.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

const char* kVertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
// The shader uses the three matrices in its result, because a linker may drop unused uniforms and
// they could then not be set.
const char* kFragment = R"(uniform mat4 u_T_ColorR; uniform mat4 u_T_ColorG; uniform mat4 u_T_ColorB;
void main() { gl_FragColor = (u_T_ColorR * vec4(1.0) + u_T_ColorG * vec4(1.0) + u_T_ColorB * vec4(1.0)); })";

class TColorUniformsTest : public testing::GLTestFixture {};

TEST_F(TColorUniformsTest, TheProgramIsBuiltOnTheRenderThreadAndTakesTheConvertedMatrices) {
    testing::CapturedErrors errors;
    TColorManager* manager = TColorManager::getInstance();
    // Two unusable pairs come before the good one, a missing fragment source and a text that is no
    // shader. A single failure line is expected for them, and neither may keep the third pair from
    // being built.
    manager->setShaderProgram(kVertex, nullptr);
    manager->setShaderProgram("not a shader", kFragment);
    manager->setShaderProgram(kVertex, kFragment);
    runFrameAndWait();
    runFrame();  // render-thread error lines reach the callback through the game thread
    EXPECT_EQ(errors.count("TColorManager::setShaderProgram failed!"), 1) << errors.joined();

    // A failed ASSERT leaves just the task's lambda, so the flag stays false and the test's thread
    // sees that the checks were cut short.
    std::atomic<bool> checked{false};
    ThreadTaskManager::getInstance()->postRenderTask([&] {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(kTColorProgramKey);
        ASSERT_NE(program, nullptr);
        GLProgramState* state = GLProgramState::create(program);
        const TColorMatrices identity;
        setTColorUniforms(state, identity);
        // A null state must be accepted without effect.
        setTColorUniforms(nullptr, identity);
        // The identity times the mask conversion is the conversion itself.
        for (const char* name : {"u_T_ColorR", "u_T_ColorG", "u_T_ColorB"}) {
            UniformValue* value = state->getUniformValue(name);
            ASSERT_NE(value, nullptr) << name;
            // Exact equality is fair here: multiplying by the identity involves just ones and
            // zeros, so no rounding takes place.
            for (int i = 0; i < 16; ++i) EXPECT_EQ(value->getFloats()[i], kTColorMaskConversion[i]) << name << i;
        }
        checked = true;
    });
    runFrameAndWait();
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace engine
