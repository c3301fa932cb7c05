// C_sys: the program, the engine and the operating system, time and random numbers, memory
// and disk figures, restart, debug switches, frame settings and GL switches.
#include <ctime>
#include <sys/time.h>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "files/FileUtils.h"
#include "platform/CrashHandler.h"
#include "platform/EngineVersion.h"
#include "platform/MachineInfo.h"
#include "script/PythonError.h"
#include "script/RefObject.h"
#include "script/sys/GlobalFunc.h"
#include "script/sys/RandomByTimes.h"
#include "script/sys/SysSettings.h"
#include "script/sys/SysSupport.h"

namespace engine::Python::sys {
namespace {

PyObject* kiloBytes(uint64_t bytes) { return PyLong_FromUnsignedLong(static_cast<uint32_t>(bytes >> 10)); }

PyObject* getAppVersion(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"beforeEngineUpdate", nullptr};
    unsigned char before = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|B", const_cast<char**>(keywords), &before))
        return nullptr;
    return emptyText();
}

PyObject* getAppVersionCode(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"beforeEngineUpdate", nullptr};
    unsigned char before = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|B", const_cast<char**>(keywords), &before))
        return nullptr;
    return PyLong_FromLong(-1);
}

PyObject* getEngineInfo(PyObject*, PyObject*)
{
    return Py_BuildValue("{s:s,s:i,s:s}", "EngineName", "Engine", "IsMultiThread", 1, "CompileTimeStamp",
                         "197001010000");
}

PyObject* getEngineVersion(PyObject*, PyObject*) { return PyUnicode_FromString(platform::kEngineVersion); }

PyObject* getSysVersion(PyObject*, PyObject*) { return textResult(platform::systemName()); }

PyObject* getWindowVersion(PyObject*, PyObject*)
{
    auto [major, minor] = platform::kernelVersion();
    return Py_BuildValue("(ii)", major, minor);
}

PyObject* getSysLanguage(PyObject*, PyObject*)
{
    std::string language = platform::localeLanguage();
    if (language == "zh") {
        std::string country = platform::localeCountry();
        if (country == "CN")
            language = "zh-Hans";
        else if (country == "HK")
            language = "zh-Hant";
    }
    return textResult(language);
}

PyObject* getCountryCode(PyObject*, PyObject*) { return textResult(platform::localeCountry().substr(0, 7)); }

PyObject* getPlatform(PyObject*, PyObject*) { return PyUnicode_FromString("Windows PC"); }

PyObject* getPlatformNum(PyObject*, PyObject*) { return PyLong_FromLong(3); }

PyObject* getPermission(PyObject*, PyObject* args)
{
    int kind = 0;
    if (!PyArg_ParseTuple(args, "i", &kind))
        return nullptr;
    return PyLong_FromLong(3);
}

PyObject* getCmdLine(PyObject*, PyObject*) { return textResult(commandLine()); }

PyObject* setCmdLine(PyObject*, PyObject* args)
{
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "s", &text))
        return nullptr;
    setCommandLine(text);
    Py_RETURN_NONE;
}

PyObject* getPyHome(PyObject*, PyObject*) { return textResult(FileUtils::getInstance()->getPyHome()); }

PyObject* getAppWorkPath(PyObject*, PyObject*) { return textResult(FileUtils::getInstance()->getResourceRootPath()); }

PyObject* getIOSDirectory(PyObject*, PyObject* args)
{
    int index = 0;
    if (!PyArg_ParseTuple(args, "i", &index))
        return nullptr;
    return getAppWorkPath(nullptr, nullptr);
}

PyObject* getExecutablePath(PyObject*, PyObject*) { return textResult(FileUtils::getInstance()->getWritablePath()); }

PyObject* getHomeDirectory(PyObject*, PyObject*) { return textResult(platform::localAppDataFolder()); }

PyObject* getTemperature(PyObject*, PyObject*) { return PyFloat_FromDouble(0.0); }

PyObject* getScreenBrightness(PyObject*, PyObject*) { return PyFloat_FromDouble(1.0); }

PyObject* getBatteryLevel(PyObject*, PyObject*)
{
    return PyFloat_FromDouble(static_cast<float>(platform::batteryPercent()) * 0.01f);
}

PyObject* getBatteryState(PyObject*, PyObject*) { return PyLong_FromLong(platform::batteryState()); }

PyObject* getTimeIntervalMicroSec(PyObject*, PyObject*)
{
    struct timeval now {};
    gettimeofday(&now, nullptr);
    uint32_t micro = static_cast<uint32_t>(now.tv_sec) * 1000000u + static_cast<uint32_t>(now.tv_usec);
    return PyLong_FromUnsignedLong(micro);
}

PyObject* getTimeIntervalSince1970(PyObject*, PyObject*)
{
    struct timeval now {};
    gettimeofday(&now, nullptr);
    double milliseconds = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec / 1000);
    return PyFloat_FromDouble(milliseconds / 1000.0);
}

PyObject* getSysElapsedRealTime(PyObject*, PyObject*)
{
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    return PyLong_FromUnsignedLong(static_cast<uint32_t>(milliseconds));
}

PyObject* ccRandom01(PyObject*, PyObject*)
{
    return PyFloat_FromDouble(static_cast<float>(rand15()) / 32767.0f);
}

PyObject* randomByTimesFunction(PyObject*, PyObject* args)
{
    int seed = 0, times = 0, modulus = 0;
    if (!PyArg_ParseTuple(args, "iii", &seed, &times, &modulus))
        return nullptr;
    if (modulus == 0) {
        PyErr_SetString(PyExc_ZeroDivisionError, "RandomByTimes: the modulus must not be 0");
        return nullptr;
    }
    uint32_t value = randomByTimes(static_cast<uint32_t>(seed), times, static_cast<uint32_t>(modulus));
    return PyLong_FromLong(static_cast<int32_t>(value));
}

PyObject* getUsedMemory(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"callback", nullptr};
    PyObject* callback = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O", const_cast<char**>(keywords), &callback))
        return nullptr;
    return kiloBytes(platform::processResidentBytes());
}

PyObject* getAvailableMemory(PyObject*, PyObject*) { return kiloBytes(platform::availableMemoryBytes()); }

PyObject* getTotalMemory(PyObject*, PyObject*) { return kiloBytes(platform::totalMemoryBytes()); }

// The figures of the file system holding the writable path (there are no drive letters here).
PyObject* diskFigure(bool free)
{
    std::string writable = FileUtils::getInstance()->getWritablePath();
    uint64_t freeBytes = 0, totalBytes = 0;
    if (!platform::diskSpace(writable.empty() ? "." : writable, freeBytes, totalBytes))
        return PyLong_FromLong(0);
    return kiloBytes(free ? freeBytes : totalBytes);
}

PyObject* getDiskFreeSpace(PyObject*, PyObject*) { return diskFigure(true); }

PyObject* getDiskTotalSpace(PyObject*, PyObject*) { return diskFigure(false); }

PyObject* getRefCount(PyObject*, PyObject* args)
{
    PyObject* wrapper = nullptr;
    if (!PyArg_ParseTuple(args, "O", &wrapper))
        return nullptr;
    if (!isRefObject(wrapper))
        return failure("GetRefCount", std::string("expected an engine object, not ") + Py_TYPE(wrapper)->tp_name);
    Ref* ref = liveRef(wrapper);
    return PyLong_FromLong(ref ? ref->getReferenceCount() : 0);
}

PyObject* restartGame(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"reCopyRes", "killProcess", "delayTime", nullptr};
    unsigned char reCopy = 0, kill = 0;
    float delay = 1.0f;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|BBf", const_cast<char**>(keywords), &reCopy, &kill, &delay))
        return nullptr;
    if (Director::hasInstance()) {
        Director::getInstance()->pause();
        Director::getInstance()->restart();
    }
    Debug::printPythonError();
    Py_RETURN_NONE;
}

PyObject* testEngineCrash(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"forAndroidJava", nullptr};
    unsigned char java = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|B", const_cast<char**>(keywords), &java))
        return nullptr;
    engine::log("ready to test crash");
    platform::crashForTest();
}

PyObject* enablePrintProcTime(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"", "enableAllPrint", "scheduleOverTime", "touchOverTime", "needPrint", nullptr};
    unsigned char on = 0, all = 0, needPrint = 1;
    unsigned int scheduleOver = 100, touchOver = 100;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "B|BIIB", const_cast<char**>(keywords), &on, &all, &scheduleOver,
                                     &touchOver, &needPrint))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* newDictionary(PyObject*, PyObject*) { return PyDict_New(); }

PyObject* getOpenGLErr(PyObject*, PyObject*)
{
    engine::logError("EngineError: Multi-Thread engine not support C_sys.GetOpenGLErr() function!!");
    return PyLong_FromUnsignedLong(0);
}

PyObject* getGLVersion(PyObject*, PyObject*)
{
    return textResult(Configuration::getInstance()->getValue("gl.version", ConfigValue("")).asString());
}

// The capability is switched on the render thread, which owns the GL context; the number
// is passed on unchecked (GL reports an invalid one itself).
PyObject* switchCapability(PyObject* args, PyObject* kwargs, bool on)
{
    static const char* keywords[] = {"", "globalZ", nullptr};
    unsigned int capability = 0;
    float globalZ = 0.0f;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "I|f", const_cast<char**>(keywords), &capability, &globalZ))
        return nullptr;
    on ? GlobalFunc::glEnable(capability) : GlobalFunc::glDisable(capability);
    Py_RETURN_NONE;
}

PyObject* glEnableFunction(PyObject*, PyObject* args, PyObject* kwargs) { return switchCapability(args, kwargs, true); }

PyObject* glDisableFunction(PyObject*, PyObject* args, PyObject* kwargs) { return switchCapability(args, kwargs, false); }

PyObject* setCustomAddDeltaTime(PyObject*, PyObject* args)
{
    float seconds = 0.0f;
    if (!PyArg_ParseTuple(args, "f", &seconds))
        return nullptr;
    if (Director::hasInstance())
        Director::getInstance()->setCustomAddDeltaTime(seconds);
    Py_RETURN_NONE;
}

}  // namespace

PyMethodDef kProgramMethods[] = {
    {"GetAppVersion", asMethod(getAppVersion), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"GetAppVersionCode", asMethod(getAppVersionCode), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"GetEngineInfo", getEngineInfo, METH_NOARGS, nullptr},
    {"GetEngineVersion", getEngineVersion, METH_NOARGS,
     "GetEngineVersion() -> str\nThe engine version"},
    {"GetSysVersion", getSysVersion, METH_NOARGS, nullptr},
    {"GetWindowVersion", getWindowVersion, METH_NOARGS, nullptr},
    {"GetSysLanguage", getSysLanguage, METH_NOARGS, nullptr},
    {"GetCountryCode", getCountryCode, METH_NOARGS, nullptr},
    {"GetPlatform", getPlatform, METH_NOARGS,
     "GetPlatform() -> str\nThe platform name"},
    {"GetPlatformNum", getPlatformNum, METH_NOARGS, nullptr},
    {"GetPermission", getPermission, METH_VARARGS, nullptr},
    {"GetCmdLine", getCmdLine, METH_NOARGS,
     "GetCmdLine() -> str\nThe program's command line"},
    {"SetCmdLine", setCmdLine, METH_VARARGS, nullptr},
    {"GetPyHome", getPyHome, METH_NOARGS,
     "GetPyHome() -> str\nThe script folder (Data/)"},
    {"GetAppWorkPath", getAppWorkPath, METH_NOARGS, nullptr},
    {"GetIOSDirectory", getIOSDirectory, METH_VARARGS, nullptr},
    {"GetExecutablePath", getExecutablePath, METH_NOARGS, nullptr},
    {"GetHomeDirectory", getHomeDirectory, METH_NOARGS, nullptr},
    {"GetTemperature", getTemperature, METH_NOARGS, nullptr},
    {"GetScreenBrightness", getScreenBrightness, METH_NOARGS, nullptr},
    {"GetBatteryLevel", getBatteryLevel, METH_NOARGS, nullptr},
    {"GetBatteryState", getBatteryState, METH_NOARGS, nullptr},
    {"GetTimeIntervalMicroSec", getTimeIntervalMicroSec, METH_NOARGS,
     "GetTimeIntervalMicroSec() -> int\nA microsecond clock (wraps at 32 bits)"},
    {"GetTimeIntervalSince1970", getTimeIntervalSince1970, METH_NOARGS,
     "GetTimeIntervalSince1970() -> float\nThe seconds since 1970 (to the millisecond)"},
    {"GetSysElapsedRealTime", getSysElapsedRealTime, METH_NOARGS, nullptr},
    {"CCRANDOM_0_1", ccRandom01, METH_NOARGS,
     "CCRANDOM_0_1() -> float\nA random number from 0 to 1"},
    {"RandomByTimes", randomByTimesFunction, METH_VARARGS, nullptr},
    {"GetUsedMemory", asMethod(getUsedMemory), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"GetAvailableMemory", getAvailableMemory, METH_NOARGS, nullptr},
    {"GetTotalMemory", getTotalMemory, METH_NOARGS, nullptr},
    {"GetDiskFreeSpace", getDiskFreeSpace, METH_NOARGS, nullptr},
    {"GetDiskTotalSpace", getDiskTotalSpace, METH_NOARGS, nullptr},
    {"GetRefCount", getRefCount, METH_VARARGS, nullptr},
    {"RestartGame", asMethod(restartGame), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"TestEngineCrash", asMethod(testEngineCrash), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"EnableDebugDraw", setByte<setDebugDrawEnabled>, METH_VARARGS, nullptr},
    {"EnablePrintProcTime", asMethod(enablePrintProcTime), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"GetProcTimeInfo", newDictionary, METH_NOARGS, nullptr},
    {"GetOpenGLErr", getOpenGLErr, METH_NOARGS, nullptr},
    {"getGLVersion", getGLVersion, METH_NOARGS, nullptr},
    {"glEnable", asMethod(glEnableFunction), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"glDisable", asMethod(glDisableFunction), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"SetProcessSvrCmdNumPerFrame", setByte<setServerCommandsPerFrame>, METH_VARARGS, nullptr},
    {"SetCustomAddDeltaTime", setCustomAddDeltaTime, METH_VARARGS, nullptr},
    {"SetDisableBackgroundPaused", setByte<setBackgroundPauseDisabled>, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
