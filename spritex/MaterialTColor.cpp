/*
 * Recolours a sprite from a named entry of the T-colour manager: the three colour numbers become a
 * text key that picks the entry's matrices, and a mask texture goes in beside them. What cannot
 * finish at once is remembered in the palette state, where configState and textureState reach 2
 * once the matrices and the texture are in. applyPendingTColor picks up from there on a later
 * call.
 */
#include "engine/2d/SceneServices.h"
#include "engine/base/Log.h"
#include "engine/renderer/TColorManager.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/MaterialObj2D.h"

#include <algorithm>

namespace engine {

namespace {

// Negative numbers count as 0, so (3, -1, 0) gives the key "3,0,0".
std::string colorKey(int32_t r, int32_t g, int32_t b) {
    return std::to_string(std::max(r, 0)) + "," + std::to_string(std::max(g, 0)) + "," + std::to_string(std::max(b, 0));
}

// No texture counts as ready, so its absence does not keep applyPendingTColor waiting.
bool textureReady(const Texture2D* texture) {
    return !texture || const_cast<Texture2D*>(texture)->getResState() == Texture2D::kResLoaded;
}

}  // namespace

void MaterialObj2D::clearTColor() {
    if (!(flags_ & kEffectTColor)) return;
    setFlag(kEffectTColor, false);
    pal_.reset();
    setDirty(true);
}

// Copies the entry's matrices for the stored key and installs its mask texture.
void MaterialObj2D::applyTColorEntry(TColorManager::TColor& entry, bool asyncTexture, Texture2D* mask) {
    // The caller must have stored tcolorKey already, because the matrices are looked up with it.
    MaterialPalState& pal = palState();
    pal.tcolor = std::make_unique<TColorMatrices>(entry.getColorMatrices(pal.tcolorKey));
    setFlag(kEffectTColor, true);
    Texture2D* texture = mask ? mask : (asyncTexture ? entry.getTextureAsync() : entry.getTexture());
    setPalTexture(texture);
    pal.configState = 2;
    // A texture still loading is not marked here; applyPendingTColor marks it once it has loaded.
    if (textureReady(pal.paletteTexture)) pal.textureState = 2;
    setDirty(true);
}

void MaterialObj2D::setTColor(const std::string& name, int32_t r, int32_t g, int32_t b, bool asyncTexture) {
    // Both states describe the stored name, so another name starts them over.
    if (pal_ && pal_->tcolorName != name) pal_->configState = pal_->textureState = 0;
    // One number of 1 or more asks for a colour; (0, 0, 0) goes straight to the clearing at the
    // end.
    if (r >= 1 || g >= 1 || b >= 1) {
        TColorManager* manager = TColorManager::getInstance();
        const int state = manager->getConfigState(name);
        if (state == TColorManager::kStateLoaded) {
            TColorManager::TColor* entry = manager->getTColor(name);
            if (!entry) {
                logError("ERROR: actName:%s not exist! you may not LoadPalProject first!", name.c_str());
            } else {
                MaterialPalState& pal = palState();
                pal.tcolorName = name;
                pal.tcolorKey = colorKey(r, g, b);
                applyTColorEntry(*entry, asyncTexture, nullptr);
                return;
            }
        } else if (state == 1) {
            // The configuration is still loading: the flag, name and key are all that
            // applyPendingTColor needs to finish the job later.
            setFlag(kEffectTColor, true);
            MaterialPalState& pal = palState();
            pal.tcolorName = name;
            pal.tcolorKey = colorKey(r, g, b);
            setDirty(true);
            return;
        } else {
            // No project of that name is loaded or loading: the sprite stays as it was, which a
            // script would not see without this line.
            logError("ERROR: actName:%s not exist! you may not LoadPalProject first!, py stack:\n: %s", name.c_str(),
                     currentScriptStack().c_str());
        }
    }
    clearTColor();
}

bool MaterialObj2D::setTColorEx(const std::string& maskFile, Texture2D* mask, const std::string& name, int32_t r,
                                int32_t g, int32_t b) {
    if (r < 1 && g < 1 && b < 1) {
        clearTColor();
        return false;
    }
    TColorManager* manager = TColorManager::getInstance();
    TColorManager::TColor* entry = manager->getTColor(name);
    if (!entry) {
        // An unknown name is registered with the mask file and looked up again; if that yields no
        // entry either, the colour is cleared.
        manager->addTColorSprite(name, maskFile, "");
        entry = manager->getTColor(name);
    }
    if (!entry) {
        clearTColor();
        return false;
    }
    MaterialPalState& pal = palState();
    // applyPendingTColor skips image-sourced palettes, so the mark has to go when a T-colour takes
    // over.
    pal.imageSourced = 0;
    pal.tcolorName = name;
    pal.tcolorKey = colorKey(r, g, b);
    applyTColorEntry(*entry, false, mask);
    return true;
}

// True means there is nothing left to wait for, which includes a sprite without a T-colour; false
// means the colour cannot be used yet.
bool MaterialObj2D::applyPendingTColor(bool asyncTexture) {
    if (!(flags_ & kEffectTColor) || !pal_ || pal_->imageSourced) return true;
    if (pal_->configState != 2) {
        TColorManager* manager = TColorManager::getInstance();
        const int state = manager->getConfigState(pal_->tcolorName);
        if (state == TColorManager::kStateLoaded) {
            TColorManager::TColor* entry = manager->getTColor(pal_->tcolorName);
            if (!entry) {
                logError("ERROR: actName:%s not exist! you may not LoadPalProject first!", pal_->tcolorName.c_str());
                return false;
            }
            applyTColorEntry(*entry, asyncTexture, nullptr);
        } else if (state == 1) {
            return false;
        } else {
            // All zeros lead to clearTColor, which frees pal_, so the function must return before
            // the texture check below reads it.
            setTColor("", 0, 0, 0, false);
            return true;
        }
    }
    if (pal_->textureState != 2) {
        if (!textureReady(pal_->paletteTexture)) return false;
        pal_->textureState = 2;
    }
    return true;
}

}  // namespace engine
