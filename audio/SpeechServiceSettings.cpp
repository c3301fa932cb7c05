#include "audio/SpeechServiceSettings.h"

namespace engine {
namespace {
std::string& caFile() {
    static std::string path;
    return path;
}
}  // namespace

void setSpeechCAFile(std::string path) { caFile() = std::move(path); }
const std::string& getSpeechCAFile() { return caFile(); }

}  // namespace engine
