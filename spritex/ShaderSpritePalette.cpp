// A shader sprite's palettes: palette projects loaded from files, region choices, image sets
// made from IGS resources and their palette textures.
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "files/FileUtils.h"
#include "palimage/Images.h"
#include "palimage/PalProjectRes.h"
#include "spritex/ShaderSprite.h"
#include "utils/TextTokenReader.h"

namespace engine {

namespace {

// Creates the project state on first use, so callers get a reference without a null check. Code
// that only wants to look goes through palStateIfAny, which creates nothing here.
PalProjectState& palProjectOf(MaterialObj2D& material) {
    MaterialPalState& pal = material.palState();
    if (!pal.palProject) pal.palProject = std::make_unique<PalProjectState>();
    return *pal.palProject;
}

}  // namespace

// The old project is released before the new file is read, so after a failed load the sprite has
// no project and setZQ2DPalProject refuses a non-empty region list. Loading recolours nothing by
// itself; the regions do that.
bool ShaderSprite::loadZQ2DPalProject(const std::string& project, const std::string& package) {
    PalProjectState& state = palProjectOf(*getOrCreateMaterialObj());
    if (state.project) state.project->release();
    state.project = nullptr;
    Director* director = Director::getInstance();
    // Recording starts only if nobody else is recording already. An outer recording therefore
    // keeps its flag, and the message is left out here.
    const bool recording = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (recording) director->setRecordingIOTask(true);
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(package.empty() ? project : package + "/" + project);
    auto* res = CPalProjectRes::create(path);
    // An unresolved path yields null data, which skips the parser and ends in the same failure
    // branch as a parse error.
    const Data data = path.empty() ? Data() : files->getData(path, false, true);
    bool loaded = false;
    if (!data.isNull()) {
        CTextTokenReader reader;
        reader.SetData(reinterpret_cast<const char*>(data.getBytes()), int32_t(data.getSize()), false);
        loaded = res->Load(reader, path);
    }
    // Switched off before the result is looked at, so the failure return cannot leave recording
    // on.
    if (recording) director->setRecordingIOTask(false);
    if (!loaded) {
        logError("ERROR: Failed to Load CPalProjectRes:%s, package:%s", project.c_str(), package.c_str());
        res->release();
        return false;
    }
    // The state takes over the reference from create; the failure branch above releases it
    // instead.
    state.project = res;
    if (recording) director->appendIOTaskMsg("ShaderSprite::loadZQ2DPalProject:" + project + "\n");
    return true;
}

// An empty list is valid even without a project: it clears the region choice, and setPalProject
// then applies only light and set values.
bool ShaderSprite::setZQ2DPalProject(const std::vector<int32_t>& regionIds) {
    MaterialObj2D* material = getOrCreateMaterialObj();
    const MaterialPalState* pal = material->palStateIfAny();
    if (!regionIds.empty() && !(pal && pal->palProject && pal->palProject->project)) {
        logError("ERROR: setZQ2DPalProject not exist PalProject, should load it first!");
        return false;
    }
    // The check above comes first so that a refused call leaves the effects as they were. The flag
    // is set after the reset because keeping 0 reduces the flags to 1, which would wipe it.
    resetKeeping(0);
    material->setFlag(kEffectPalProject, true);
    PalProjectState& state = palProjectOf(*material);
    state.regionIds = regionIds;
    material->palState().imageSourced = 1;
    const std::vector<CImages*> images = state.images;
    for (CImages* image : images) setPalProject(image);
    // Selects the current image set again, after its colours were redone, so the material gets its
    // palette texture.
    if (state.current) setIgsPalShader(state.current);
    material->setDirty(true);
    return true;
}

// Null switches the palette effect off and drops the whole palette state, including the loaded
// project and regions. Otherwise one image set is kept per resource, and choosing a resource used
// before only makes its set current.
bool ShaderSprite::setPalWithImageRes(CImagesRes* res) {
    if (!res) {
        if (material_ && (material_->flags() & kEffectPalProject)) {
            material_->setFlag(kEffectPalProject, false);
            material_->dropPalState();
            material_->setDirty(true);
        }
        return true;
    }
    MaterialObj2D* material = getOrCreateMaterialObj();
    if (const MaterialPalState* pal = material->palStateIfAny();
        pal && (material->flags() & kEffectTColor) && !pal->imageSourced)
        material->setTColor("", 0, 0, 0, false);
    PalProjectState& state = palProjectOf(*material);
    resetKeeping(0);
    material->setFlag(kEffectPalProject, true);
    material->setDirty(true);
    // A set found here returns without setPalProject, since its colours were applied when it was
    // added and setZQ2DPalProject redoes every stored set.
    for (CImages* image : state.images)
        if (image->resource() == res) return setIgsPalShader(image);
    auto* images = new CImages();
    if (!images->initWithImageRes(res)) {
        images->release();
        logError("ERROR: setPalWithImageRes failed!");
        return false;
    }
    state.images.push_back(images);
    setPalProject(images);
    return setIgsPalShader(images);
}

// Makes the set current and hands its palette texture to the material. It does not recolour;
// setPalProject does that.
bool ShaderSprite::setIgsPalShader(CImages* images) {
    if (!images) {
        logError("ERROR: setIgsPalShader failed!");
        return false;
    }
    MaterialObj2D* material = getOrCreateMaterialObj();
    PalProjectState& state = palProjectOf(*material);
    // Retained before the old one is released, because setZQ2DPalProject passes the current set
    // itself and a release first could destroy it.
    images->retain();
    if (state.current) state.current->release();
    state.current = images;
    Texture2D* palette = images->getPaletteTexture();
    if (!palette) {
        logError("ERROR: palTex should not be nullptr");
        return false;
    }
    material->setPalTexture(palette);
    material->setDirty(true);
    MaterialPalState& pal = material->palState();
    // A palette still loading leaves textureState as it was.
    if (palette->getResState() == Texture2D::kResLoaded) pal.textureState = 2;
    pal.imageSourced = 1;
    pal.configState = 2;
    return true;
}

void ShaderSprite::setPalProject(CImages* images) {
    if (!images) return;
    images->IsLoading();
    PalProjectState& state = palProjectOf(*getOrCreateMaterialObj());
    // Grey replaces everything below: neither project, light nor set values are applied.
    if (state.grey) {
        images->ApplyPaletteGrey();
        return;
    }
    // Both a project and at least one region are needed. With a project but no regions, light is
    // applied with true as its second argument; with both, it is false and follows the project's
    // colours.
    const bool projected = state.project && !state.regionIds.empty();
    if (projected) {
        const auto& p = state.projectParams;
        // The stored nine are read as columns (1st, 4th, 7th), (2nd, 5th, 8th), (3rd, 6th, 9th).
        const PaletteMatrix offset = {p[0], p[3], p[6], p[1], p[4], p[7], p[2], p[5], p[8]};
        if (state.project->Apply(*images, state.regionIds, offset) != 0) logError("Engine Error: setPalProject failed!");
    }
    images->ApplyPaletteLight(state.light, !projected);
    images->ApplyPaletteSet(state.setValues[0], state.setValues[1], state.setValues[2], false);
}

}  // namespace engine
