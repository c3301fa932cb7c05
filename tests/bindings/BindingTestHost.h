#pragma once
// Binding tests: the interpreter with the binding types in C_object (imported as the test's
// namespace), a director with a window size, and helpers to step the frame's scheduler.
#include "ScriptTestHost.h"

namespace engine::testing {

class BindingTest : public ScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // One scheduler step (timers, then actions) with the frame time.
    void frame(float dt);
    // How often the text occurs in the engine log.
    int logCount(const std::string& text);
};

}  // namespace engine::testing
