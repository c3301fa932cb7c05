// The module, its type and the configuration functions; the calls into the running sound
// engine are in WwiseCalls.cpp.
#include "bindings/WwiseModule.h"

#include "audio/wwise/WwiseEngine.h"
#include "audio/wwise/WwiseSettings.h"
#include "bindings/BindingTypes.h"
#include "bindings/WwiseCalls.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "script/PythonError.h"

namespace engine::bindings {
namespace {

using wwise::WwiseEngine;
using W = Methods<WwiseEngine, "WwiseEngine">;

// Static storage that PyInit_Wwise fills through defineType on its first run. getInstance hands
// its address to the wrapper code, so the address must stay the same for the whole process.
PyTypeObject g_wwiseType = blankTypeObject("CWwiseEngine", 0);

// A missing engine is an ordinary answer here: the script gets None and no exception, so callers
// have to test the result before using it.
PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    WwiseEngine* engine = WwiseEngine::getInstance();
    if (!engine) Py_RETURN_NONE;
    return toPython(found(engine, &g_wwiseType));
}

// Acts only when the engine exists and a Python object is attached to it; otherwise it does
// nothing and still answers None. The detach comes before the release because the engine pointer
// must not be used once this reference has been given up.
PyObject* destroy(PyTypeObject*, PyObject*, PyObject*) {
    WwiseEngine* engine = WwiseEngine::peekInstance();
    if (engine && engine->getPyObject()) {
        engine->detachPyObject();
        engine->release();
    }
    Py_RETURN_NONE;
}

// Parses one text argument; a failure logs the error name and answers -1.
template <auto Call>
PyObject* withText(WwiseEngine& engine, PyObject* args, const char* errorName) {
    // The parser points this into the string object's own UTF-8 buffer, so it is valid only while
    // args keeps that string alive. The "s" format refuses None and strings with embedded null
    // characters, and both end in the parse failure path.
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "s", &text)) return wwiseParseFailure(errorName);
    return wwiseResult(Call(engine, text));
}

// The argument is parsed before the running check, so a wrong argument is reported even when the
// engine has not started. With a good name and no running engine the answer is -1, which the
// script sees as 4294967295, and no bank load is attempted.
PyObject* setInitBnk(WwiseEngine& engine, PyObject* args, PyObject*) {
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &name)) return wwiseParseFailure("WwiseEngine_SetInitBnk");
    if (!engine.isInited()) return wwiseResult(-1);
    return wwiseLoadBank(name);
}

PyObject* setAudioSessionCategoryOption(PyTypeObject*, PyObject* args, PyObject*) {
    static int category = 0, options = 0;  // kept; nothing on this platform reads them
    // The parser writes straight into the static variables, one argument after the other. A call
    // with (3, "x") therefore stores 3 in category, fails on the second argument and leaves
    // options at its earlier value.
    if (!PyArg_ParseTuple(args, "ii", &category, &options))
        return wwiseParseFailure("WwiseEngine_SetAudioSessionCategoryOption");
    return wwiseResult(1);
}

// The line is passed as an argument to "%s" and not as the format itself, so a percent sign in it
// would be printed as it stands.
PyObject* logged(const char* line) {
    engine::log("%s", line);
    return wwiseResult(0);
}

// Built on the first call and kept from then on, because Python's method objects point into the
// PyMethodDef entries and do not copy them.
const PyMethodDef* wwiseSet() {
    static const PyMethodDef* table = buildTable(
        {
            W::statik<"Destroy", destroy>({"-> None", "Destroys the sound engine object"}),
            W::statik<"GetInstance", getInstance>({"-> CWwiseEngine or None", "The sound engine object"}),
            W::raw<"RenderAudio", [](WwiseEngine& e, PyObject*, PyObject*) -> PyObject* {
                e.renderAudio();
                Py_RETURN_NONE;
            }, "render">({"-> None", "Lets the sound engine render the frame's audio"}),
            W::raw<"GetVersion", [](WwiseEngine&, PyObject*, PyObject*) -> PyObject* {
                const std::string version = wwise::IntToString(2017) + "." + wwise::IntToString(2) + "." +
                                            wwise::IntToString(3);
                // Python copies the characters into its own string, so the local version string
                // may go away on return.
                return PyUnicode_FromString(version.c_str());
            }>({"-> str", "The sound engine's version"}),
            W::raw<"SetBasePath", [](WwiseEngine& e, PyObject* args, PyObject*) {
                return withText<[](WwiseEngine& w, const char* t) { return w.setBasePath(t); }>(e, args,
                                                                                                 "WwiseEngine_SetBasePath");
            }, "setBasePath">({"path: str -> int", "Sets the folder of the sound banks; the sound engine's result, 4294967295 before it runs"}),
            W::raw<"AddBasePath", [](WwiseEngine& e, PyObject* args, PyObject*) {
                // The text is still parsed although it is not used, so a wrong argument gets its
                // log line; a valid path and a wrong one both answer -1.
                return withText<[](WwiseEngine&, const char*) { return -1; }>(e, args, "WwiseEngine_AddBasePath");
            }, "addBasePath">({"path: str -> int", "Not available here: answers 4294967295 (-1 as unsigned)"}),
            W::raw<"SetBankPath", [](WwiseEngine&, PyObject* args, PyObject*) {
                const char* text = nullptr;
                // A bad argument is silent here, unlike in the neighbouring setters. The error has
                // to be cleared because returning a value with an exception still pending makes
                // Python raise a SystemError.
                if (!PyArg_ParseTuple(args, "s", &text)) PyErr_Clear();
                return wwiseResult(-1);
            }, "setBankPath">({"path: str -> int", "Not available here: answers 4294967295 (-1 as unsigned)"}),
            W::raw<"SetCurrentLanguage", [](WwiseEngine& e, PyObject* args, PyObject*) {
                return withText<[](WwiseEngine& w, const char* t) { return w.setCurrentLanguage(t); }>(
                    e, args, "WwiseEngine_SetCurrentLanguage");
            }, "setCurrentLanguage">({"language: str -> int", "Sets the language of the voice banks; the sound engine's result, 4294967295 before it runs"}),
            W::raw<"SetInitBnk", setInitBnk, "setInitBnk">(
                {"name: str -> int",
                 "Loads the initial bank once the engine runs; its id, or 4294967295 before it runs or when it fails"}),
            W::statik<"SetAudioSessionCategoryOption", setAudioSessionCategoryOption>(
                {"category: int, options: int -> int",
                 "Does nothing on this platform; answers 1"}),
            W::statik<"IsOtherAudioPlaying", [](PyTypeObject*, PyObject*, PyObject*) { return wwiseResult(0); }>(
                {"-> int",
                 "Whether another program plays sound; always 0 here"}),
            W::statik<"ResumeOtherAudio",
                      [](PyTypeObject*, PyObject*, PyObject*) { return logged("WwiseEngine::resumeOtherAudio"); }>(
                {"-> int",
                 "Does nothing on this platform (logs a line); answers 0"}),
            W::statik<"ResumeWwise",
                      [](PyTypeObject*, PyObject*, PyObject*) { return logged("WwiseEngine::resumeWwise"); }>(
                {"-> int",
                 "Does nothing on this platform (logs a line); answers 0"}),
        },
        {baseSet()});
    return table;
}

// --- configuration ---

// A fresh record with every field unset, then each string key of the dictionary that names a
// field parsed into it; a value that does not parse leaves its field unset.
template <class Record>
Record recordFromDictionary(PyObject* dictionary, const std::vector<wwise::SettingField<Record>>& fields) {
    Record record;
    wwise::setUnset(record, fields);
    // A null or non-dictionary argument, None included, gives the record with all its listed
    // fields unset and raises no error.
    if (!dictionary || !PyDict_Check(dictionary)) return record;
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t position = 0;
    // PyDict_Next lends key and value without adding references, so neither is released in this
    // loop. The dictionary must not gain or lose keys while it is being walked.
    while (PyDict_Next(dictionary, &position, &key, &value)) {
        if (!PyUnicode_Check(key)) continue;
        const char* name = PyUnicode_AsUTF8(key);
        // The conversion fails for strings that UTF-8 cannot hold, such as one with a lone
        // surrogate. Such a key is skipped, and its error is cleared so that it does not leak into
        // the next Python call.
        if (!name) {
            PyErr_Clear();
            continue;
        }
        for (const auto& field : fields) {
            // The scan goes on after a match, so list entries sharing a key would each receive the
            // value. A key that matches no entry is ignored without a message.
            if (std::strcmp(field.key, name) != 0) continue;
            // PyArg_ParseTuple accepts only a tuple, so the value is wrapped in one of length 1.
            // The tuple holds its own reference to the value and is released after the visit.
            PyObject* single = PyTuple_Pack(1, value);
            // The member pointer's type picks the branch at compile time. Each branch parses into
            // a local and assigns only on success, which is what keeps the unset mark when a value
            // is refused.
            std::visit(
                [&](auto member) {
                    using Value = std::remove_reference_t<decltype(record.*member)>;
                    const char format[2] = {field.format, 0};
                    // The parser cannot write a C++ bool, so one byte is read and compared with 0:
                    // a parsed 2 becomes true. The format of a bool field must be one that writes
                    // a single byte, such as 'b'; a wider one would write past the local.
                    if constexpr (std::is_same_v<Value, bool>) {
                        unsigned char parsed = 0;
                        if (PyArg_ParseTuple(single, format, &parsed)) record.*member = parsed != 0;
                    } else if constexpr (std::is_same_v<Value, std::uint16_t>) {
                        unsigned short parsed = 0;
                        if (PyArg_ParseTuple(single, format, &parsed)) record.*member = parsed;
                    } else {
                        // The format character must write exactly this C type, since the compiler
                        // cannot check a format built at run time.
                        Value parsed{};
                        if (PyArg_ParseTuple(single, format, &parsed)) record.*member = parsed;
                    }
                },
                field.member);
            Py_XDECREF(single);
            // A refused value, say the text "abc" for a numeric field, leaves an exception
            // pending. Clearing it lets the remaining keys be parsed and the setter return
            // normally.
            PyErr_Clear();
        }
    }
    return record;
}

template <class Record, auto Slot>
PyObject* setDictionaryConfig(PyObject* args, const char* errorName,
                              const std::vector<wwise::SettingField<Record>>& fields) {
    PyObject* dictionary = nullptr;
    if (!PyArg_ParseTuple(args, "O", &dictionary)) return wwiseParseFailure(errorName);
    // The whole record is replaced, not merged: a second call naming one field unsets what the
    // first call had set in the others. The "O" format takes any object, so a non-dictionary also
    // gets here, stores an unset record and answers 0.
    wwise::pendingSettings().*Slot = recordFromDictionary(dictionary, fields);
    return wwiseResult(0);
}

// The error name begins with CSoundEngine_, while the script calls SoundEngine_SetMemConfig;
// searches of the log need the longer form. The other configuration functions follow the same
// pattern.
PyObject* setMemConfig(PyObject*, PyObject* args) {
    return setDictionaryConfig<AK::AkMemSettings, &wwise::PendingSettings::memory>(args, "CSoundEngine_SetMemConfig",
                                                                                  wwise::memoryFields());
}
PyObject* setDeviceConfig(PyObject*, PyObject* args) {
    return setDictionaryConfig<AK::AkDeviceSettings, &wwise::PendingSettings::device>(
        args, "CSoundEngine_SetDeviceConfig", wwise::deviceFields());
}
PyObject* setInitConfig(PyObject*, PyObject* args) {
    return setDictionaryConfig<AK::AkInitSettings, &wwise::PendingSettings::init>(args, "CSoundEngine_SetInitConfig",
                                                                                 wwise::initFields());
}
PyObject* setPlatformInitConfig(PyObject*, PyObject* args) {
    return setDictionaryConfig<AK::AkPlatformInitSettings, &wwise::PendingSettings::platform>(
        args, "CSoundEngine_SetPlatformInitConfig", wwise::platformFields());
}
PyObject* setStreamMgrConfig(PyObject*, PyObject* args) {
    unsigned size = 0;
    // The "I" format does no overflow check and keeps the low 32 bits: 4294967297 is stored as 1,
    // and 4294967296 as 0, which counts as unset.
    if (!PyArg_ParseTuple(args, "I", &size)) return wwiseParseFailure("CSoundEngine_SetStreamMgrConfig");
    wwise::pendingSettings().streamMemorySize = size;
    return wwiseResult(0);
}
PyObject* setDebugMode(PyObject*, PyObject* args) {
    unsigned mode = 0;
    if (!PyArg_ParseTuple(args, "I", &mode)) return wwiseParseFailure("CSoundEngine_SetDebugMode");
    // A script's -1 is parsed as 4294967295 and the cast turns it back into -1 for the engine.
    return wwiseResult(WwiseEngine::setDebugMode(static_cast<int>(mode)));
}
PyObject* setMaxPoolNum(PyObject*, PyObject* args) {
    unsigned count = 0;
    if (!PyArg_ParseTuple(args, "I", &count)) return wwiseParseFailure("CSoundEngine_SetMaxPoolNum");
    // The previous count passes through int only to fit wwiseResult, which hands it to the script
    // as unsigned again.
    return wwiseResult(static_cast<int>(WwiseEngine::setMaxPoolNum(count)));
}

// The module definition keeps a pointer to this vector's data, so nothing may be added once the
// list is built: growth could move the entries and leave that pointer dangling.
std::vector<PyMethodDef>& moduleFunctions() {
    static std::vector<PyMethodDef> functions = [] {
        std::vector<PyMethodDef> list = {
            {"SoundEngine_SetMemConfig", setMemConfig, METH_VARARGS,
             "SoundEngine_SetMemConfig(settings: dict) -> int\nSets the memory settings the sound engine starts with; answers 0"},
            {"SoundEngine_SetStreamMgrConfig", setStreamMgrConfig, METH_VARARGS,
             "SoundEngine_SetStreamMgrConfig(memorySize: int) -> int\n"
             "Sets the streaming memory the sound engine starts with (0 unset); answers 0"},
            {"SoundEngine_SetDeviceConfig", setDeviceConfig, METH_VARARGS,
             "SoundEngine_SetDeviceConfig(settings: dict) -> int\n"
             "Sets the streaming device settings the sound engine starts with; answers 0"},
            {"SoundEngine_SetInitConfig", setInitConfig, METH_VARARGS,
             "SoundEngine_SetInitConfig(settings: dict) -> int\n"
             "Sets the general settings the sound engine starts with; answers 0"},
            {"SoundEngine_SetPlatformInitConfig", setPlatformInitConfig, METH_VARARGS,
             "SoundEngine_SetPlatformInitConfig(settings: dict) -> int\n"
             "Sets the platform settings the sound engine starts with; answers 0"},
            {"SoundEngine_SetDebugMode", setDebugMode, METH_VARARGS,
             "SoundEngine_SetDebugMode(mode: int) -> int\nWhether the sound calls log what they do; answers the previous mode (0 at start)"},
            {"SoundEngine_SetMaxPoolNum", setMaxPoolNum, METH_VARARGS,
             "SoundEngine_SetMaxPoolNum(count: int) -> int\nSets the number of memory pools the sound engine may make; answers the previous number (50 at start)"},
        };
        for (const PyMethodDef& call : wwiseCallDefs()) list.push_back(call);
        // Python reads the entries up to the first one with a null name, so this terminator has to
        // come after the appended calls. An entry placed behind it would not be registered.
        list.push_back({nullptr, nullptr, 0, nullptr});
        return list;
    }();
    return functions;
}

// The size of -1 tells Python that the module keeps its state in globals and does not support
// sub-interpreters. The null right after it is the method table, which PyInit_Wwise fills in
// before creating the module.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "C_wwise", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace engine::bindings

PyObject* PyInit_Wwise() {
    using namespace engine::bindings;
    // The interpreter may restart and run this function again in the same process. The flag keeps
    // the purge step from being registered twice and the type from being defined again over a live
    // one.
    static bool defined = false;
    if (!defined) {
        defined = true;
        // Must be set before PyModule_Create, which reads the table to make the module's
        // functions.
        kModule.m_methods = moduleFunctions().data();
        // After the application's module release (13), before the interpreter may restart.
        engine::addDirectorPurgeStep(13, "sound-engine callbacks", [](bool) { dropWwiseCallbacks(); });
        defineType(g_wwiseType, "CWwiseEngine", const_cast<PyMethodDef*>(wwiseSet()), emptyInit, true, false,
                   "CWwiseEngine.GetInstance()\nThe sound engine object of the second sound library (None without it)");
    }
    PyObject* module = PyModule_Create(&kModule);
    if (!module) {
        engine::Debug::printPythonError();
        return nullptr;
    }
    // PyType_Ready returns at once for a type that is already prepared, so repeating it on a later
    // run does no harm. PyModule_AddObjectRef takes a reference of its own and leaves the static
    // type's count balanced. A failure in either is printed, and the module is still returned.
    if (PyType_Ready(&g_wwiseType) < 0 ||
        PyModule_AddObjectRef(module, "CWwiseEngine", reinterpret_cast<PyObject*>(&g_wwiseType)) < 0)
        engine::Debug::printPythonError();
    return module;
}
