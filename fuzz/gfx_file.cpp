// gfx effect files from outside bytes: the header, every emitter record with its keyed lists,
// and the readiness test, loaded synchronously. The effect resource folder does not exist, so
// no name in the input reaches a real file: textures, styles and nested effects all miss.
#include "effects/EffectRes.h"
#include "effects/EffectShaderCache.h"
#include "files/FileUtils.h"
#include "fuzz/FuzzSupport.h"
#include "utils/TextTokenReader.h"

#include <climits>

namespace {

constexpr const char* kNoFolder = "/nonexistent-zqfuzz-effects/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool folderSet = [] {
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath(kNoFolder);
        return true;
    }();
    (void)folderSet;
    fuzz::Input input(data, size);
    const bool reversed = input.byte() & 1;
    if (input.size() > size_t(INT32_MAX)) return 0;
    auto* res = new Eff3D::CEffectRes("fuzz.gfx", reversed, kNoFolder);
    engine::CTextTokenReader reader;
    reader.SetData(reinterpret_cast<const char*>(input.data()), int32_t(input.size()), false);
    res->Load(reader, false);
    res->SetLoadDone(true);
    res->checkResStateOK();
    res->release();
    // Lookups of the input's names fill the path cache; emptied, each input frees what it took.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    return 0;
}
