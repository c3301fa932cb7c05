#pragma once
// Routes the voice-message engine's requests: to the voice-chat library's real-time route
// while a call has installed its handlers, to the library's extended (voiceEx) route when the
// scripts turned it on, else to the local route (the wave-input recorder and the OpenAL
// speech sounds). A real-time start the library refuses removes the real-time handlers and
// the request goes on down the routes. Game thread, except the handlers the library calls.
#include <string>

#include "audio/VoiceEngineFunction.h"

namespace engine {

constexpr int kSpeechEmptyFile = -9999;
constexpr int kSpeechNoVoiceEngine = -10002;

int speech_startPlay(const std::string& file, float ratio, int timePosition, const char* checkCode);
int speech_endPlay();
int speech_pausePlay();
int speech_restartPlay();
int speech_startRecord(const std::string& file, int format, int mode);
int speech_endRecord(bool save);
void speech_setPlayVolume(float volume);
float speech_getPlayVolume();
void speech_setRecordVolume(float volume);
// -1 when no route answers.
float speech_getRecordVolume();
float speech_getFileLength(const std::string& file);

int setUseRtSpeech();
// Answers the previous value.
int setUseRtSpeechEx(int value);
int setUseVoiceEx(bool on);
bool isUseVoiceEx();
int platform_initVoiceEx(const voice::VoiceEngineExInitInfo& settings);
int platform_releaseVoiceEx();
// 1 while voiceEx is off.
int platform_pollLoadTask(int* task, int* state, int* progress, char* text);

// Null installs the placeholder; a replaced object other than the placeholder is deleted.
void SetVoiceEngineFunction(voice::VoiceEngineFunctionInterface* function);
voice::VoiceEngineFunctionInterface* GetVoiceEngineFunction();
bool hasVoiceEngine();

void InitRtFun();
void ClearRtFun();
void InitVoiceExFun();
void ClearVoiceExFun();
bool isRtFunInstalled();

}  // namespace engine
