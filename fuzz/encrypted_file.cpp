// Whole files opened as encrypted loose files: the header itself (magic, any mode byte, sizes).
#include "files/EncryptFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath("encrypted");
    if (!fuzz::writeFile(path, data, size)) return 0;
    auto* file = new engine::CCEncryptFile;
    if (file->Open(path) == 1) {
        uint8_t chunk[64];
        while (file->Read(chunk, sizeof chunk) > 0) {
        }
    }
    file->Release();
    return 0;
}
