#pragma once
// The least listing of sound devices the OpenAL set-up prints when its context fails: one
// line per output device OpenAL can name ("Win32_SoundDevice Name:<name>"), on the console.
#include <string>
#include <vector>

namespace sound {

std::vector<std::string> soundDeviceNames();
void printSoundDevices();

}  // namespace sound
