#include "script/sys/CrashPythonStack.h"

#include "platform/CrashInfo.h"
#include "script/PythonApi.h"

// The interpreter's signal-safe traceback writer (the one its faulthandler uses).
extern "C" void _Py_DumpTraceback(int fd, PyThreadState* threadState);

namespace engine::Python::sys {
namespace {

void writePythonStack(int fd, void* threadState)
{
    _Py_DumpTraceback(fd, static_cast<PyThreadState*>(threadState));
}

}  // namespace

void registerCrashPythonStack()
{
    platform::setCrashGameThread();
    platform::setCrashWriter(platform::CrashSlot::PythonStack, writePythonStack, PyThreadState_Get());
}

void unregisterCrashPythonStack()
{
    platform::setCrashWriter(platform::CrashSlot::PythonStack, nullptr, nullptr);
}

}  // namespace engine::Python::sys
