#pragma once
// The route of voice messages that no voice-chat library takes: recording through the
// wave-input recorder, playing the voice file's decoded WAVE copy as an OpenAL speech sound.
// The audio engine can only stop a speech sound, so a pause remembers the part of the file
// played and a resume starts it again there. Game thread.
#include <string>

namespace engine {

// 0, -1 (no file), or the audio engine's code - 10000 after one OpenAL reset and retry.
int platform_startPlay(const std::string& file, float ratio);
int platform_pausePlay();
int platform_restartPlay();
int platform_endPlay();
// The audio engine's report that the speech sound ended.
int platform_onSpeechEnded();
void platform_setPlayVolume(float volume);
float platform_getPlayVolume();
int platform_startRecord(const std::string& file);
int platform_endRecord(bool save);
void platform_setOpenalRestartFlag(int value);
// The frame step's poll: the recorder's latest data and finished recordings go to the
// voice-message engine.
void platform_updateRecord();
// The part of the file played before the last start (0 … 1).
float platform_getPlayedRatio();

namespace Speech {
// Decodes the voice file to its ".wav" copy and loads that as the file's speech sound.
void preloadEffect(const std::string& path);
}  // namespace Speech

}  // namespace engine
