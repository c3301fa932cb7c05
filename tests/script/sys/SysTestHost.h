#pragma once
// The script test host with C_sys installed and imported as `sys_` in the test namespace.
#include <unistd.h>

#include <chrono>

#include "../ScriptTestHost.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "script/BuiltinModules.h"
#include "script/sys/SysModule.h"

namespace engine::testing {

class SysTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // As in the program, the director exists before any script runs: workers look it up
        // to hand their results to the game thread.
        Director::getInstance();
        ASSERT_NE(Python::installModule("C_sys", PyInit_C_sys), nullptr);
        run("import C_sys as sys_\n"
            "def error_of(expression):\n"
            "    try:\n"
            "        eval(expression)\n"
            "    except Exception as error:\n"
            "        return type(error).__name__ + ': ' + str(error)\n"
            "    return ''\n");
    }
    // The director goes before the interpreter, as at the program's end: the next test's director
    // has recorded no game thread and holds nothing of this test's.
    void TearDown() override
    {
        Director::destroyInstance();
        ScriptTest::TearDown();
    }

    // Runs the game-thread queue of the director's scheduler until the expression is true; the
    // interpreter lock is given up between runs, as the run loop does. The deadline only bounds
    // a hang: idle-priority workers may wait long on a loaded machine.
    bool pumpUntil(const std::string& expression)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            Director::getInstance()->getScheduler()->update(0.0f);
            if (evalLong(expression))
                return true;
            Py_BEGIN_ALLOW_THREADS
            usleep(10000);
            Py_END_ALLOW_THREADS
        }
        return false;
    }

    // "Type: message" of the exception the expression raises, empty when it raises none.
    std::string errorOf(const std::string& expression)
    {
        Python::PyRef text = Python::PyRef::steal(PyUnicode_FromString(expression.c_str()));
        bind("expression_", text.get());
        return evalText("error_of(expression_)");
    }
};

}  // namespace engine::testing
