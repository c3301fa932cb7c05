#pragma once
// C_voice and C_voiceEx: the voice-chat library's calls, devices, call state, song engine,
// audio engine and extended interface, for the scripts.
#include "script/PythonApi.h"

PyObject* PyInit_C_voice();
PyObject* PyInit_C_voiceEx();

namespace engine::bindings {
// Registers C_voice and C_voiceEx, then looks for the library (at every interpreter start).
void VoiceEngineInit();
}  // namespace engine::bindings
