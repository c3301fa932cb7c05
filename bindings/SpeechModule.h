#pragma once
// C_speech: the voice-message engine (CSpeechEngine), the voice-message transfers
// (CSpeechHttpEngine) and speech recognition (CVoiceRecognitionEngine), one wrapper per engine.
#include "script/PythonApi.h"

PyObject* initC_speech();

namespace engine::bindings {
// Unlinks every speech engine from its wrapper (the director's purge); the engines stay.
void DestroySpeechEngines();
// Releases the speech engines (exported; nothing in the program calls it).
void ReleaseSpeechEngines();
void installSpeechPurgeStep();
}  // namespace engine::bindings
