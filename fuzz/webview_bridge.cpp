// Bridge messages of the web-view library, as UTF-16 code units: a payload is found only in a
// one-element JSON array holding one string, and is valid UTF-8.

#include <cstdint>
#include <cstring>
#include <string>

#include "script/sys/WebViewSdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string message(size / 2, u'\0');
    std::memcpy(message.data(), data, message.size() * 2);
    std::string payload;
    engine::webViewBridgePayload(message, payload);
    return 0;
}
