/*
 * Tags AMR errors for the engine log and cuts paths to their last part at either slash:
 * "a/b\c.amr" gives "c.amr".
 */
#include "audio/VoiceFileLog.h"

#include "engine/base/Log.h"

namespace sound {

void AmrLogError(const char* text) { engine::logError("[Amr Error]%s", text); }

void AmrLogError(const char* text, int code) { engine::logError("[Amr Error]%s, %d", text, code); }

std::string GetFileNameFromPath(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace sound
