// Render-style files from outside bytes: every version's values and the blend and cull mappings.
#include "effects/RenderStyle.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchPath("render_style");
    if (!fuzz::writeFile(path, data, size)) return 0;
    Eff3D::CRenderStyleRes style;
    if (style.Load(path)) {
        style.GetBlendFunc();
        style.GetCullFace();
    }
    return 0;
}
