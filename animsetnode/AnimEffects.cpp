/*
 * Builds an effect from a list of words and applies its optional settings. createAnimEffect takes
 * the file and load options from the first four words, loads and pauses the effect, then passes
 * the same list on with a start index; an absent word or "-" leaves the setting as it is.
 */
#include "animsetnode/AnimEffects.h"

#include "effects/Effect3D.h"
#include "engine/renderer/Texture2D.h"

#include <cstdlib>

namespace engine::extension {

namespace {

int intOf(const std::string& text) { return static_cast<int>(std::strtoll(text.c_str(), nullptr, 10)); }

// The value at i, unless absent or "-".
bool given(const std::vector<std::string>& values, std::size_t i, int* value) {
    if (i >= values.size() || values[i] == "-") return false;
    *value = intOf(values[i]);
    return true;
}

}  // namespace

void applyAnimEffectSettings(Eff3D::Effect3D& effect, const std::vector<std::string>& values, std::size_t first) {
    int v = 0;
    // Only 1 switches this on; another given number switches it off.
    if (given(values, first, &v)) effect.setAutoRemoveOnFinish(v == 1);
    if (given(values, first + 1, &v)) effect.setOnlyKeepWorldTranslate(v == 1);
    // first + 2: the draw layer, which the effect takes from its file.
    if (given(values, first + 3, &v)) {
        if (v == 1)
            effect.enableRenderFlag(1);
        else
            effect.disableRenderFlag(1);
    }
    if (given(values, first + 4, &v)) effect.setIndependenceUpdate(v == 1);
    // Only the low byte counts: 2 is on, 256 is off.
    if (given(values, first + 5, &v)) effect.setUVSchemeToDirCamType((v & 0xFF) != 0);
    if (given(values, first + 6, &v)) effect.setUVSchemeToRibbonType((v & 0xFF) != 0);
}

Eff3D::Effect3D* createAnimEffect(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return nullptr;
    Eff3D::Effect3D* effect = Eff3D::Effect3D::create();
    int format = -1, reversed = 1, disableIndependent = 0;
    given(arguments, 1, &format);
    given(arguments, 2, &reversed);
    given(arguments, 3, &disableIndependent);
    // The default format is shared by all textures, so it is changed only for this load and put
    // back before the result is checked, which covers a failed load too.
    const int saved = Texture2D::getDefaultAlphaPixelFormat();
    if (format >= 0) Texture2D::setDefaultAlphaPixelFormat(format);
    const bool loaded = effect->initWithFile(arguments[0], reversed != 0, disableIndependent != 0);
    if (format >= 0) Texture2D::setDefaultAlphaPixelFormat(saved);
    if (!loaded) return nullptr;  // the autorelease pool takes it
    effect->setForce2DRender(true, true);
    effect->setPause(true, true);
    // Fifth to ninth: auto-removal, translation only, draw layer, bloom, own clock.
    applyAnimEffectSettings(*effect, arguments, 4);
    return effect;
}

}  // namespace engine::extension
