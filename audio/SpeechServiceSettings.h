#pragma once
// The settings the voice-message transfers and the recognisers share: the certificate file
// that HTTPS peers are verified against (empty: the system's store). Game thread.
#include <string>

namespace engine {

void setSpeechCAFile(std::string path);
const std::string& getSpeechCAFile();

}  // namespace engine
