#include "audio/SoundLibraryLines.h"

#include <dlfcn.h>

#include <cstdlib>

namespace sound {

namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void dropAlsaLine(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietSoundLibraryLines() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* asked = std::getenv("ALSOFT_LOGLEVEL");
    if (asked && std::atoi(asked) > 0) return;
    if (!asked) setenv("ALSOFT_LOGLEVEL", "0", 0);
    // OpenAL loads ALSA at run time by the same name, so it gets this instance and its handler;
    // the library stays loaded for the handler's sake.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(dropAlsaLine);
}

}  // namespace sound
