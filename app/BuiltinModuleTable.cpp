/*
 * Brings up the script modules and the services they need by walking two fixed tables from top to
 * bottom. runModuleTable installs, imports or calls whatever a row names, prints a pending Python
 * error and then writes the row's log line. The position of a row is its dependency order: types
 * and services come before the module that uses them. The rows share one piece of state, the
 * C_object module, which is remembered when its row runs and read by a later row that adds more
 * types to it.
 */
#include "app/BuiltinModuleTable.h"

#include <cstring>

#include <curl/curl.h>

#include "app/ExtModule.h"
#include "bindings/AnimSetBindings.h"
#include "bindings/ArmatureBindings.h"
#include "bindings/AudioModule.h"
#include "bindings/SpeechModule.h"
#include "bindings/VoiceModule.h"
#include "bindings/ImShareModule.h"
#include "bindings/KpxModule.h"
#include "bindings/WwiseModule.h"
#include "audio/VoiceEngineLoader.h"
#include "bindings/Bindings.h"
#include "bindings/EventListenerBindings.h"
#include "bindings/ExtendModule.h"
#include "bindings/MapModule.h"
#include "bindings/MathModule.h"
#include "bindings/ParticleSystem3DBindings.h"
#include "bindings/PublicExModule.h"
#include "engine/base/Log.h"
#include "network/ImNetModule.h"
#include "network/NetModule.h"
#include "network/ZNetModule.h"
#include "script/PythonError.h"
#include "script/ScriptInputModule.h"
#include "script/ExtendObjectTypes.h"
#include "script/ScriptModules.h"
#include "script/sys/GlobalFunc.h"
#include "script/sys/SysModule.h"
#include "animset/AdvanceSpriteServices.h"
#include "palimage/IgsAdvanceConfig.h"
#include "text/TextServices.h"
#include "network/HttpServices.h"

namespace engine {

namespace {
// Null until the C_object row has run, and again after forgetObjectModule.
PyObject* g_objectModule = nullptr;

// libcurl wants its global set-up done before several threads use it, so it is a start-up step of
// its own.
void initCurl() { curl_global_init(CURL_GLOBAL_ALL); }
// C_extend's 3D types go into C_object in this step, just before the module itself.
void addExtendTypes() { Python::addExtendObjectTypes(g_objectModule); }
}  // namespace

const std::vector<BuiltinModuleEntry>& engineModuleTable() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The first number is a label that runModuleTable does not read: rows sharing 8, 9 or 19 run
    // in the order they are listed, and moving a row changes the start-up even if its number
    // stays. The row that adds C_extend's types must stay below C_object, because it uses the
    // module remembered there.
    static const std::vector<BuiltinModuleEntry> table = {
        {1, "select", nullptr, true, nullptr, nullptr},
        {2, "_socket", nullptr, true, nullptr, nullptr},
        {3, "_ctypes", nullptr, true, nullptr, nullptr},
        {4, "datetime", nullptr, true, nullptr, nullptr},
        {5, "ujson", nullptr, true, nullptr, "init:2-2-2"},
        {6, "C_marshal", &PyInit_C_marshal, false, nullptr, nullptr},
        {7, "C_debug", &PyInit_C_debug, false, nullptr, nullptr},
        {8, "C_sys", &PyInit_C_sys, false, nullptr, nullptr},
        {8, "platform utility core", nullptr, false, &GlobalFunc::InstallPurgeStep, nullptr},
        // The binding types take their places in C_object before it is made.
        {9, "binding types", nullptr, false, &bindings::registerBindingTypes, nullptr},
        {9, "text services", nullptr, false, &installTextServices, nullptr},
        {9, "advance sprite services", nullptr, false, &installAdvanceSpriteServices, nullptr},
        {9, "HTTP services", nullptr, false, &network::installHttpServices, nullptr},
        {9, "palette image frames", nullptr, false, &installPaletteImageFrames, nullptr},
        {9, "input binding types", nullptr, false, &bindings::installInputBindings, nullptr},
        {9, "C_object", &PyInit_C_object, false, nullptr, "init:2-2-3"},
        {10, "C_audio", &PyInit_C_audio, false, nullptr, "init:2-2-4"},
        {11, "C_net", &net::PyInit_C_net, false, nullptr, nullptr},
        {12, "C_znet", &ZNet::PyInit_C_znet, false, nullptr, "init:2-2-5"},
        {13, "C_math", &PyInit_C_math, false, nullptr, nullptr},
        {14, "C_imnet", &net::PyInit_C_imnet, false, nullptr, nullptr},
        {15, "C_imshare", &PyInit_C_imshare, false, nullptr, "init:2-2-6"},
        {16, "C_speech", &initC_speech, false, nullptr, "init:2-2-7"},
        {17, "C_publicEx", &PyInit_C_publicEx, false, nullptr, nullptr},
        {18, "C_slot", &PyInit_C_slot, false, nullptr, nullptr},
        {19, "C_extend's C_object types", nullptr, false, &addExtendTypes, nullptr},
        {19, "C_extend", &PyInit_C_extend, false, nullptr, nullptr},
        {20, "C_win32", &Python::PyInit_C_win32, false, nullptr, "init:2-2-8"},
        {21, "libcurl", nullptr, false, &initCurl, "init:2-2-9"},
    };
    return table;
}

const std::vector<BuiltinModuleEntry>& launchModuleTable() {
    // These rows are kept apart from the engine table so that they can be run again without
    // repeating that one. The steps named here must therefore bear being called more than once in
    // a process.
    static const std::vector<BuiltinModuleEntry> table = {
        {22, "3D particle, armature and bone types", nullptr, false, &bindings::initExtendTypes3D, nullptr},
        {22, "armature types", nullptr, false, &bindings::RegisterArmaturePyTypes, nullptr},
        {23, "C_map", &PyInit_C_map, false, nullptr, nullptr},
        {24, "C_wwise", &PyInit_Wwise, false, nullptr, nullptr},
        {25, "animation-set types", nullptr, false, &bindings::RegisterAnimSetPyTypes, nullptr},
        {26, "C_kpx", &PyInit_C_kpx, false, nullptr, nullptr},
        {27, "C_ext", &PyInit_C_ext, false, nullptr, nullptr},
        // The voice-chat library is looked for again at every interpreter start.
        {28, "C_voice and C_voiceEx", nullptr, false, &bindings::VoiceEngineInit, nullptr},
    };
    return table;
}

void runModuleTable(const std::vector<BuiltinModuleEntry>& table) {
    for (const BuiltinModuleEntry& entry : table) {
        // The first filled column wins: an initialiser, then the interpreter flag, then a step.
        // For "select" the initialiser is null and the flag true, so it is imported; for "libcurl"
        // both are unset, so initCurl is called. A row with none of them falls through to the log
        // line.
        if (entry.initialiser) {
            PyObject* module = Python::installModule(entry.name, entry.initialiser);
            // The module is recognised by its text name, so renaming that row would leave
            // objectModule null and give addExtendTypes nothing to add to.
            if (std::strcmp(entry.name, "C_object") == 0) g_objectModule = module;
        } else if (entry.interpreterModule) {
            Python::importInterpreterModule(entry.name);
        } else if (entry.step) {
            entry.step();
        }
        // Errors are dealt with row by row, so a message appears next to the row that raised it,
        // and the loop goes on with the next row.
        Debug::printPythonError();
        if (entry.logLine) log("%s", entry.logLine);
    }
}

PyObject* objectModule() { return g_objectModule; }
void forgetObjectModule() { g_objectModule = nullptr; }

}  // namespace engine
