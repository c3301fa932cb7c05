#pragma once
// Binding tests: the interpreter with the binding types in C_object (imported as the test's
// namespace), a director with a window size, and helpers to step the frame's scheduler.
#include "ScriptTestHost.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Scheduler.h"

namespace engine::testing {

class BindingTest : public ScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // One scheduler step (timers, then actions) with the frame time.
    void frame(float dt);
    // Makes the node held by the script variable running (as if its scene were on screen).
    void enter(const std::string& variable);
    // The type name of the exception the statement raises ("" when none), cleared.
    std::string raised(const std::string& statement);
    // How often the text occurs in the engine log.
    int logCount(const std::string& text);

private:
    std::string previousRoot_;
};

// Binding tests that also need the input types (listeners, touches, the input module), which
// must be installed before the interpreter starts.
class InputBindingTest : public BindingTest {
protected:
    void SetUp() override;
};

}  // namespace engine::testing
