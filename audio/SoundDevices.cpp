#include "audio/SoundDevices.h"

#include <AL/alc.h>

#include <cstdio>
#include <cstring>

namespace sound {

std::vector<std::string> soundDeviceNames() {
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* list = alcGetString(nullptr, all ? alcGetEnumValue(nullptr, "ALC_ALL_DEVICES_SPECIFIER")
                                                    : ALC_DEVICE_SPECIFIER);
    std::vector<std::string> names;
    // A list of texts, each ended by a zero, the whole ended by an empty one.
    for (const ALCchar* name = list; name && *name; name += std::strlen(name) + 1) names.emplace_back(name);
    return names;
}

void printSoundDevices() {
    for (const std::string& name : soundDeviceNames()) std::printf("Win32_SoundDevice Name:%s\n", name.c_str());
    std::fflush(stdout);
}

}  // namespace sound
