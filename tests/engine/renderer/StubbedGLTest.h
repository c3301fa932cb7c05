#pragma once
// Base of the tests that run without a GL context: every entry of the renderer's GL table is
// logged and goes nowhere, and the process-wide caches start from "nothing bound".
#include <gtest/gtest.h>

#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/engine/renderer/CountingGL.h"

namespace engine::testing {

class StubbedGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        GL::invalidateStateCache();
        GL::setConfigBlendFuncSeparateType(0);
        GL::setGlobalBlendFuncSeparateType(0);
        GL::setBlendEquationFlag(0);
        RenderState::initialize();
        const StateBlock fresh;
        StateBlock::_glState->copyValuesFrom(fresh);
        StateBlock::_defaultState->copyValuesFrom(fresh);
        glCalls().clear();
    }

    CountingGL gl_{false};
};

}  // namespace engine::testing
