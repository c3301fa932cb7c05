// An encrypted loose file of one decode mode (ZQ_FUZZ_MODE): the input is the file after its
// mode byte (original size, stored size, payload), so every mode keeps its own corpus.
#include "files/EncryptFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath("loose");
    std::string file = std::string("ZQ\0", 3) + char(ZQ_FUZZ_MODE);
    file.append(reinterpret_cast<const char*>(data), size);
    if (!fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(file.data()), file.size())) return 0;
    auto* loose = new engine::CCEncryptFile;
    if (loose->Open(path) == 1) {
        uint8_t chunk[64];
        loose->Seek(loose->GetSize() / 2, SEEK_SET);
        while (loose->Read(chunk, sizeof chunk) > 0) {
        }
    }
    loose->Release();
    return 0;
}
