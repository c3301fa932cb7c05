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

// The shift divides by 1024 and drops the remainder, and the cast keeps the low 32 bits. 8 GiB,
// 8589934592 bytes, gives 8388608; the range of the result is 0 to 4294967295 KiB, just under 4
// TiB. The memory and disk handlers below build their answers with it.
PyObject* kiloBytes(uint64_t bytes) { return PyLong_FromUnsignedLong(static_cast<uint32_t>(bytes >> 10)); }

// The answer does not depend on the argument. It is parsed so that a call with a wrong keyword or
// type still raises a TypeError, as it would for any other C_sys function.
PyObject* getAppVersion(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"beforeEngineUpdate", nullptr};
    unsigned char before = 0;
    // Units after the bar are optional, and an omitted one leaves its variable as initialised
    // above. On a mismatch the parser has already set the Python exception, so nullptr just passes
    // it on.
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
    // This is a Python int holding -1, not an error signal; errors leave a handler as nullptr with
    // an exception set.
    return PyLong_FromLong(-1);
}

PyObject* getEngineInfo(PyObject*, PyObject*)
{
    // Builds a new dict on each call, so a script may change the one it gets. IsMultiThread is 1
    // in line with getOpenGLErr, which refuses to read GL errors for the same reason.
    return Py_BuildValue("{s:s,s:i,s:s}", "EngineName", "Engine", "IsMultiThread", 1, "CompileTimeStamp",
                         "197001010000");
}

PyObject* getEngineVersion(PyObject*, PyObject*) { return PyUnicode_FromString(platform::kEngineVersion); }

PyObject* getSysVersion(PyObject*, PyObject*) { return textResult(platform::systemName()); }

PyObject* getWindowVersion(PyObject*, PyObject*)
{
    // The pair is unpacked and handed on as a tuple, so scripts can compare it directly: (5, 15) <
    // (6, 1) in Python's tuple order.
    auto [major, minor] = platform::kernelVersion();
    return Py_BuildValue("(ii)", major, minor);
}

// Starts from the locale's language and refines it for Chinese alone, where the country selects
// the script. zh with CN gives zh-Hans and zh with HK gives zh-Hant; zh with any other country
// stays zh, and a language such as en passes through unchanged.
PyObject* getSysLanguage(PyObject*, PyObject*)
{
    std::string language = platform::localeLanguage();
    if (language == "zh") {
        // The country is looked up just for Chinese, as no other language code depends on it here.
        std::string country = platform::localeCountry();
        if (country == "CN")
            language = "zh-Hans";
        else if (country == "HK")
            language = "zh-Hant";
    }
    return textResult(language);
}

// Caps the code at seven characters. Starting at position 0 is valid for an empty string too, so a
// locale without a country gives an empty text and no exception.
PyObject* getCountryCode(PyObject*, PyObject*) { return textResult(platform::localeCountry().substr(0, 7)); }

PyObject* getPlatform(PyObject*, PyObject*) { return PyUnicode_FromString("Windows PC"); }

PyObject* getPlatformNum(PyObject*, PyObject*) { return PyLong_FromLong(3); }

// The kind must be an int but does not influence the answer, so a script asking for any permission
// goes on as if it had been granted.
PyObject* getPermission(PyObject*, PyObject* args)
{
    int kind = 0;
    if (!PyArg_ParseTuple(args, "i", &kind))
        return nullptr;
    return PyLong_FromLong(3);
}

PyObject* getCmdLine(PyObject*, PyObject*) { return textResult(commandLine()); }

// Works with getCmdLine through the value kept in SysSettings.cpp. The new text is what scripts
// read from then on; the arguments the process was started with do not change.
PyObject* setCmdLine(PyObject*, PyObject* args)
{
    const char* text = nullptr;
    // "s" accepts a str without embedded NUL characters and rejects None, so text is never null
    // past this point.
    if (!PyArg_ParseTuple(args, "s", &text))
        return nullptr;
    // text points into the argument object, which belongs to the caller. setCommandLine takes a
    // std::string by value, so the characters are copied before that object can go away.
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
    // Passing null for both parameters is fine because getAppWorkPath reads neither. Give it real
    // arguments here if it ever starts to use them.
    return getAppWorkPath(nullptr, nullptr);
}

PyObject* getExecutablePath(PyObject*, PyObject*) { return textResult(FileUtils::getInstance()->getWritablePath()); }

PyObject* getHomeDirectory(PyObject*, PyObject*) { return textResult(platform::localAppDataFolder()); }

PyObject* getTemperature(PyObject*, PyObject*) { return PyFloat_FromDouble(0.0); }

PyObject* getScreenBrightness(PyObject*, PyObject*) { return PyFloat_FromDouble(1.0); }

PyObject* getBatteryLevel(PyObject*, PyObject*)
{
    // Turns whole per cent into a fraction: 50 gives about 0.5 and 100 about 1. The product is a
    // float widened to double, so scripts should not compare it for equality with a decimal such
    // as 0.87.
    return PyFloat_FromDouble(static_cast<float>(platform::batteryPercent()) * 0.01f);
}

PyObject* getBatteryState(PyObject*, PyObject*) { return PyLong_FromLong(platform::batteryState()); }

// Wall-clock time squeezed into 32 bits, useful for short differences and not as a date. It starts
// again from 0 about every 71.6 minutes (4294967296 microseconds).
PyObject* getTimeIntervalMicroSec(PyObject*, PyObject*)
{
    struct timeval now {};
    gettimeofday(&now, nullptr);
    // Both parts are cast to unsigned first, so the overflow is a defined wrap modulo 2^32 and not
    // signed overflow. For 5000 s and 0 us, 5000000000 wraps to 705032704.
    uint32_t micro = static_cast<uint32_t>(now.tv_sec) * 1000000u + static_cast<uint32_t>(now.tv_usec);
    return PyLong_FromUnsignedLong(micro);
}

// Reads the same wall clock as getTimeIntervalMicroSec but keeps the full range. It follows
// changes to the system clock, so a later reading can be smaller than an earlier one.
PyObject* getTimeIntervalSince1970(PyObject*, PyObject*)
{
    struct timeval now {};
    gettimeofday(&now, nullptr);
    // The integer division by 1000 cuts the microseconds to whole milliseconds before the
    // conversion to double. 10 s and 123456 us become 10123.0, which the next line turns into
    // 10.123.
    double milliseconds = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec / 1000);
    return PyFloat_FromDouble(milliseconds / 1000.0);
}

// Uses the monotonic clock, which setting the date or time does not move back, so it suits
// measuring durations better than the two wall-clock functions above.
PyObject* getSysElapsedRealTime(PyObject*, PyObject*)
{
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before the multiplication, so the sum itself does not
    // overflow: 90061 s and 500000000 ns give 90061500. The cast below then keeps the low 32 bits,
    // which wrap after about 49.7 days.
    uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    return PyLong_FromUnsignedLong(static_cast<uint32_t>(milliseconds));
}

PyObject* ccRandom01(PyObject*, PyObject*)
{
    // Dividing by 32767 and not 32768 makes both ends reachable: a draw of 32767 gives exactly
    // 1.0. A script that scales the result to a list index must allow for that top value.
    return PyFloat_FromDouble(static_cast<float>(rand15()) / 32767.0f);
}

// Python's signed ints are reinterpreted as unsigned for the generator, so a seed of -1 becomes
// 4294967295 and a negative modulus becomes a very large one. The same seed, times and modulus are
// passed on unchanged in each call.
PyObject* randomByTimesFunction(PyObject*, PyObject* args)
{
    int seed = 0, times = 0, modulus = 0;
    if (!PyArg_ParseTuple(args, "iii", &seed, &times, &modulus))
        return nullptr;
    // Stops a zero modulus here with a Python exception the script can catch; an integer remainder
    // by zero in C++ is undefined and would typically end the process.
    if (modulus == 0) {
        PyErr_SetString(PyExc_ZeroDivisionError, "RandomByTimes: the modulus must not be 0");
        return nullptr;
    }
    uint32_t value = randomByTimes(static_cast<uint32_t>(seed), times, static_cast<uint32_t>(modulus));
    // Goes back to a signed value, so a result of 2147483648 or more reaches the script as a
    // negative number. Results below that are unchanged.
    return PyLong_FromLong(static_cast<int32_t>(value));
}

PyObject* getUsedMemory(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"callback", nullptr};
    PyObject* callback = nullptr;
    // callback is a borrowed reference that is neither called nor stored, so no reference counting
    // is needed for it.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O", const_cast<char**>(keywords), &callback))
        return nullptr;
    return kiloBytes(platform::processResidentBytes());
}

PyObject* getAvailableMemory(PyObject*, PyObject*) { return kiloBytes(platform::availableMemoryBytes()); }

PyObject* getTotalMemory(PyObject*, PyObject*) { return kiloBytes(platform::totalMemoryBytes()); }

// The figures of the file system holding the writable path (there are no drive letters here).
PyObject* diskFigure(bool free)
{
    // Both figures come from one query on the writable folder; the flag then picks the one to
    // return, so free and total are read the same way.
    std::string writable = FileUtils::getInstance()->getWritablePath();
    uint64_t freeBytes = 0, totalBytes = 0;
    // With no writable path set, the current directory stands for it. A failed query answers 0 and
    // raises nothing, so a script cannot tell it from a disk with no free space.
    if (!platform::diskSpace(writable.empty() ? "." : writable, freeBytes, totalBytes))
        return PyLong_FromLong(0);
    return kiloBytes(free ? freeBytes : totalBytes);
}

PyObject* getDiskFreeSpace(PyObject*, PyObject*) { return diskFigure(true); }

PyObject* getDiskTotalSpace(PyObject*, PyObject*) { return diskFigure(false); }

// Has three outcomes: a foreign object raises an error naming its type, a wrapper whose engine
// object is gone gives 0, and a live one gives the engine's own count, which is separate from
// Python's count of the wrapper.
PyObject* getRefCount(PyObject*, PyObject* args)
{
    PyObject* wrapper = nullptr;
    if (!PyArg_ParseTuple(args, "O", &wrapper))
        return nullptr;
    // The type is checked before liveRef follows the wrapper, because "O" lets through any Python
    // object, None included.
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
    // The guard keeps a call made before the director exists, or after it is gone, from reaching
    // getInstance. The game is paused first and the restart requested second; without a director
    // the function still answers None.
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
    // Logged before the crash, so that the log shows the end of the process was asked for here.
    engine::log("ready to test crash");
    platform::crashForTest();
}

PyObject* enablePrintProcTime(PyObject*, PyObject* args, PyObject* kwargs)
{
    // Empty names mark positional-only parameters, and the list ends with nullptr. The names must
    // match the units of the format in number and order: "B|BIIB" has five, as does this list.
    // Python raises a SystemError when they disagree.
    static const char* keywords[] = {"", "enableAllPrint", "scheduleOverTime", "touchOverTime", "needPrint", nullptr};
    unsigned char on = 0, all = 0, needPrint = 1;
    unsigned int scheduleOver = 100, touchOver = 100;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "B|BIIB", const_cast<char**>(keywords), &on, &all, &scheduleOver,
                                     &touchOver, &needPrint))
        return nullptr;
    Py_RETURN_NONE;
}

// Hands out a new dict per call, so entries a script adds do not show up in the next answer.
PyObject* newDictionary(PyObject*, PyObject*) { return PyDict_New(); }

// Errors are kept per GL context, and the context belongs to the render thread, so this thread has
// none to read. The log entry tells the script author; the 0 equals GL_NO_ERROR, so error-checking
// loops in scripts end.
PyObject* getOpenGLErr(PyObject*, PyObject*)
{
    engine::logError("EngineError: Multi-Thread engine not support C_sys.GetOpenGLErr() function!!");
    return PyLong_FromUnsignedLong(0);
}

PyObject* getGLVersion(PyObject*, PyObject*)
{
    // Reads the text from the engine's configuration and not from GL, so it needs no GL context on
    // the calling thread. The default makes the answer an empty text while the key is not there.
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

// This handler and the next differ just in the flag they pass, so both accept the same arguments
// and fail in the same way.
PyObject* glEnableFunction(PyObject*, PyObject* args, PyObject* kwargs) { return switchCapability(args, kwargs, true); }

PyObject* glDisableFunction(PyObject*, PyObject* args, PyObject* kwargs) { return switchCapability(args, kwargs, false); }

PyObject* setCustomAddDeltaTime(PyObject*, PyObject* args)
{
    float seconds = 0.0f;
    if (!PyArg_ParseTuple(args, "f", &seconds))
        return nullptr;
    // Without a director the seconds are dropped and not remembered for a later one.
    if (Director::hasInstance())
        Director::getInstance()->setCustomAddDeltaTime(seconds);
    Py_RETURN_NONE;
}

}  // namespace

// The flag of an entry must match its handler. METH_NOARGS handlers get null for args and must not
// parse it; METH_KEYWORDS handlers take a third parameter, so they go through asMethod to fit the
// table's function type. The setByte entries bind one-byte setters of SysSettings directly. The
// entry of nulls ends the table, so new entries go above it.
PyMethodDef kProgramMethods[] = {
    {"GetAppVersion", asMethod(getAppVersion), METH_VARARGS | METH_KEYWORDS,
     "GetAppVersion(beforeEngineUpdate: bool = False) -> str\nThe app store version; always '' on this platform"},
    {"GetAppVersionCode", asMethod(getAppVersionCode), METH_VARARGS | METH_KEYWORDS,
     "GetAppVersionCode(beforeEngineUpdate: bool = False) -> int\n"
     "The app store version code; always -1 on this platform"},
    {"GetEngineInfo", getEngineInfo, METH_NOARGS,
     "GetEngineInfo() -> dict\n{'EngineName', 'IsMultiThread', 'CompileTimeStamp'} of the engine build"},
    {"GetEngineVersion", getEngineVersion, METH_NOARGS,
     "GetEngineVersion() -> str\nThe engine version"},
    {"GetSysVersion", getSysVersion, METH_NOARGS,
     "GetSysVersion() -> str\nThe operating system's name"},
    {"GetWindowVersion", getWindowVersion, METH_NOARGS,
     "GetWindowVersion() -> (int, int)\nThe (major, minor) version of the operating system's kernel"},
    {"GetSysLanguage", getSysLanguage, METH_NOARGS,
     "GetSysLanguage() -> str\nThe user's language code ('en', 'zh-Hans', 'zh-Hant', ...)"},
    {"GetCountryCode", getCountryCode, METH_NOARGS,
     "GetCountryCode() -> str\nThe user's country code ('US', 'CN', ...)"},
    {"GetPlatform", getPlatform, METH_NOARGS,
     "GetPlatform() -> str\nThe platform name"},
    {"GetPlatformNum", getPlatformNum, METH_NOARGS,
     "GetPlatformNum() -> int\nThe platform number (3, the desktop)"},
    {"GetPermission", getPermission, METH_VARARGS,
     "GetPermission(kind: int) -> int\nWhether a device permission is granted; always 3 (granted) here"},
    {"GetCmdLine", getCmdLine, METH_NOARGS,
     "GetCmdLine() -> str\nThe program's command line"},
    {"SetCmdLine", setCmdLine, METH_VARARGS,
     "SetCmdLine(text: str) -> None\nReplaces the command line GetCmdLine answers"},
    {"GetPyHome", getPyHome, METH_NOARGS,
     "GetPyHome() -> str\nThe script folder (Data/)"},
    {"GetAppWorkPath", getAppWorkPath, METH_NOARGS,
     "GetAppWorkPath() -> str\nThe resource root folder (Resources/)"},
    {"GetIOSDirectory", getIOSDirectory, METH_VARARGS,
     "GetIOSDirectory(index: int) -> str\nThe resource root folder (the index is ignored here)"},
    {"GetExecutablePath", getExecutablePath, METH_NOARGS,
     "GetExecutablePath() -> str\nThe writable folder (the program's own folder unless configured)"},
    {"GetHomeDirectory", getHomeDirectory, METH_NOARGS,
     "GetHomeDirectory() -> str\nThe user's data folder (~/.local/share/)"},
    {"GetTemperature", getTemperature, METH_NOARGS,
     "GetTemperature() -> float\nThe device temperature; always 0 on this platform"},
    {"GetScreenBrightness", getScreenBrightness, METH_NOARGS,
     "GetScreenBrightness() -> float\nThe screen brightness; always 1 on this platform"},
    {"GetBatteryLevel", getBatteryLevel, METH_NOARGS,
     "GetBatteryLevel() -> float\nThe battery charge from 0 to 1"},
    {"GetBatteryState", getBatteryState, METH_NOARGS,
     "GetBatteryState() -> int\nThe battery state: 0 unknown, 1 discharging, 2 charging, 3 full, 4 no battery"},
    {"GetTimeIntervalMicroSec", getTimeIntervalMicroSec, METH_NOARGS,
     "GetTimeIntervalMicroSec() -> int\nA microsecond clock (wraps at 32 bits)"},
    {"GetTimeIntervalSince1970", getTimeIntervalSince1970, METH_NOARGS,
     "GetTimeIntervalSince1970() -> float\nThe seconds since 1970 (to the millisecond)"},
    {"GetSysElapsedRealTime", getSysElapsedRealTime, METH_NOARGS,
     "GetSysElapsedRealTime() -> int\nThe milliseconds since the system started (wraps at 32 bits)"},
    {"CCRANDOM_0_1", ccRandom01, METH_NOARGS,
     "CCRANDOM_0_1() -> float\nA random number from 0 to 1"},
    {"RandomByTimes", randomByTimesFunction, METH_VARARGS,
     "RandomByTimes(seed: int, times: int, modulus: int) -> int\n"
     "The number the seeded generator gives after the times-th step, modulo modulus"},
    {"GetUsedMemory", asMethod(getUsedMemory), METH_VARARGS | METH_KEYWORDS,
     "GetUsedMemory(callback: object = None) -> int\nThe memory the program uses, in KiB (the callback is not used)"},
    {"GetAvailableMemory", getAvailableMemory, METH_NOARGS,
     "GetAvailableMemory() -> int\nThe free memory of the machine, in KiB"},
    {"GetTotalMemory", getTotalMemory, METH_NOARGS,
     "GetTotalMemory() -> int\nThe total memory of the machine, in KiB"},
    {"GetDiskFreeSpace", getDiskFreeSpace, METH_NOARGS,
     "GetDiskFreeSpace() -> int\nThe free space of the disk that holds the writable folder, in KiB"},
    {"GetDiskTotalSpace", getDiskTotalSpace, METH_NOARGS,
     "GetDiskTotalSpace() -> int\nThe size of the disk that holds the writable folder, in KiB"},
    {"GetRefCount", getRefCount, METH_VARARGS,
     "GetRefCount(object: object) -> int\n"
     "The engine's reference count of the object a wrapper holds (0 when released)"},
    {"RestartGame", asMethod(restartGame), METH_VARARGS | METH_KEYWORDS,
     "RestartGame(reCopyRes: bool = False, killProcess: bool = False, delayTime: float = 1.0) -> None\n"
     "Restarts the scripts from Data/init.py at the end of the frame"},
    {"TestEngineCrash", asMethod(testEngineCrash), METH_VARARGS | METH_KEYWORDS,
     "TestEngineCrash(forAndroidJava: bool = False) -> None\nCrashes the program on purpose, to test crash reports"},
    {"EnableDebugDraw", setByte<setDebugDrawEnabled>, METH_VARARGS,
     "EnableDebugDraw(on: bool) -> None\nDraws the outlines of the nodes for debugging"},
    {"EnablePrintProcTime", asMethod(enablePrintProcTime), METH_VARARGS | METH_KEYWORDS,
     "EnablePrintProcTime(on: bool, enableAllPrint: bool = False, scheduleOverTime: int = 100, touchOverTime: int = 100, needPrint: bool = True) -> None\n"
     "Does nothing on this platform"},
    {"GetProcTimeInfo", newDictionary, METH_NOARGS,
     "GetProcTimeInfo() -> dict\nThe timing figures of the frame's calls; always an empty dict here"},
    {"GetOpenGLErr", getOpenGLErr, METH_NOARGS,
     "GetOpenGLErr() -> int\nAlways 0: GL errors cannot be read from the game thread (logs an error)"},
    {"getGLVersion", getGLVersion, METH_NOARGS,
     "getGLVersion() -> str\nThe GL version text of the driver"},
    {"glEnable", asMethod(glEnableFunction), METH_VARARGS | METH_KEYWORDS,
     "glEnable(capability: int, globalZ: float = 0.0) -> None\n"
     "Switches a GL capability on for the drawing that follows"},
    {"glDisable", asMethod(glDisableFunction), METH_VARARGS | METH_KEYWORDS,
     "glDisable(capability: int, globalZ: float = 0.0) -> None\n"
     "Switches a GL capability off for the drawing that follows"},
    {"SetProcessSvrCmdNumPerFrame", setByte<setServerCommandsPerFrame>, METH_VARARGS,
     "SetProcessSvrCmdNumPerFrame(count: int) -> None\n"
     "How many server commands the network client hands to the scripts per frame (8 at start)"},
    {"SetCustomAddDeltaTime", setCustomAddDeltaTime, METH_VARARGS,
     "SetCustomAddDeltaTime(seconds: float) -> None\nAdds the seconds to the time step of the next frame"},
    {"SetDisableBackgroundPaused", setByte<setBackgroundPauseDisabled>, METH_VARARGS,
     "SetDisableBackgroundPaused(on: bool) -> None\nWhile on, minimising the window does not pause the game"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace engine::Python::sys
