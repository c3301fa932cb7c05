// Recognition services' replies from outside: the result object, the token reply, and the
// dictation lines written back as JSON (which must read back as the same lines).
#include <string>

#include "audio/RecognitionReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::decodeRecognitionReply(text);
    engine::readAccessToken(text);
    const std::string written = engine::dictationLinesAsReply(text);
    // Well-formed output: the reader takes it as a success whose first line is the text's.
    const engine::RecognitionReply back = engine::decodeRecognitionReply(written);
    if (back.errorNumber != 0) __builtin_trap();
    if (text.find('\0') == std::string::npos && back.text != text.substr(0, text.find('\n'))) __builtin_trap();
    return 0;
}
