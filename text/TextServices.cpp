/*
 * Connects the text code to the rest of the engine in one call: it supplies the two bitmap
 * renderers, gives the script layer a hooks object that forwards to the label and device code, and
 * registers what a purge must drop.
 */
#include "text/TextServices.h"

#include <memory>

#include "engine/base/DirectorPurgeSteps.h"
#include "engine/renderer/TextureText.h"
#include "script/Callable.h"
#include "script/sys/SysTextHooks.h"
#include "text/FreeTypeAtlas.h"
#include "text/LabelFreeType.h"
#include "text/SystemFontText.h"

namespace engine {

namespace {

constexpr int kPurgeCaches = 15;

class TextHooks : public Python::sys::SysTextHooks {
public:
    void setLabelStateCallBack(PyObject* callable) override {
        LabelFreeType::setLabelCreateStateCallBack(std::make_unique<Python::CallableObject>(callable));
    }
    void clearLabelStateCallBack() override { LabelFreeType::clearLabelCreateStateCallBack(); }
    void setChineseUseFontSTXIHEI(bool on) override { Device::setChineseUseFontSTXIHEI(on); }
    std::pair<float, float> getTextSize(const std::string& text, const std::string& fontName, int size) override {
        const auto& names = textureFontNameMap();
        // A name found in the map is replaced by its mapped name; an unknown one goes to the
        // device as given.
        const auto it = names.find(fontName);
        const Size measured =
            Device::getSizeWithText(text, it == names.end() ? fontName : it->second, static_cast<float>(size));
        return {measured.width, measured.height};
    }
};

}  // namespace

void installTextServices() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a nested or later call returns at once and the purge step is not
    // added twice.
    done = true;
    setTextBitmapRenderers(&gameThreadTextRenderer(), &workerTextRenderer());
    // Static, because its address must stay valid after this function returns.
    static TextHooks hooks;
    Python::sys::setSysTextHooks(&hooks);
    ensureLabelFreeTypeCommandHandler();
    addDirectorPurgeStep(kPurgeCaches, "FreeType fonts", [](bool) {
        // Buffered letters hold glyphs of the cached atlases: they go first.
        LabelFreeType::clearPreLoadBuffer();
        FreeTypeCache::destroyInstance();
        LabelFreeType::clearLabelCreateStateCallBack();
    });
}

}  // namespace engine
