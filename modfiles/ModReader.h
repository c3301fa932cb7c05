#pragma once
// One effect model (mod): the model file to dress, an animation looped on it, gfx effects placed
// on the model or on named bones, and effect materials (pee) for named meshes. A reader only
// describes; the model emitters and 3D sprites build from it. Read through ModManager.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/ModManager.h"
#include "engine/3d/Bundle3DData.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class CPeeReader;
class CTextTokenReader;
class Sprite3D;

using ModEffectData = Eff3D::ModEffectData;
using ModAttachData = Eff3D::ModAttachData;

class CModReader : public SimpleRef, public Eff3D::CModReader {
public:
    static constexpr int kMaxVersion = 8;
    static constexpr int kFirstKeyedVersion = 7;
    enum ModelState { kModelLoading = 0, kModelLoaded = 2, kModelFailed = 3 };

    CModReader() = default;
    ~CModReader() override;

    // The whole file: its version, then the layout of that version. False on failure, leaving
    // what was read before the failing point.
    bool read(CTextTokenReader& reader);
    // Version 7 and later; 0 or -1.
    int parse(CTextTokenReader& reader, int version);
    // Versions below 7, with the tail steps; 0 or -1.
    int parseLegacy(CTextTokenReader& reader, int version);
    // False on a name that leaves the resource folders.
    bool parseEffectSections(CTextTokenReader& reader);

    void loadDependenciesAsync(bool reversed);
    // The mod and everything it names is ready; starts the loads still missing.
    bool checkResStateOK(bool reversed);
    // Writes the pee textures into the material records given.
    void rematchModelTex(NodeDatas* nodeDatas, MaterialDatas* materialDatas);
    // Dresses again the meshes of a sprite of the model that the pees name, from a copy of the
    // model's material records with the pee textures written in: the cached records serve every
    // sprite of the file, and one record may serve nodes that no pee names.
    void rematchModelTex(Sprite3D& sprite);
    void rematchModelTexInternal(const CPeeReader& pee, const std::map<std::string, MaterialData*>& materials);
    // Gives meshes of the sprite without a diffuse texture the one of their pee material.
    void resetModelEmptyTexFromPee(Sprite3D* sprite);
    void resetModelEmptyTexFromPeeInternal(const CPeeReader& pee, Sprite3D* sprite);
    // The embedded materials in name order, else the listed pee files through the pee cache.
    std::vector<CPeeReader*> peeMaterialList();

    bool IsLoaded() const override { return loaded; }
    bool CheckReady(bool reversed) override { return checkResStateOK(reversed); }
    void MarkCompletionDone() override { modelDone = true; }
    const std::string& ModelPath() const override { return modelPath; }
    const std::string& AnimPath() const override { return animPath; }
    const std::vector<ModEffectData>& ModelEffects() const override { return effects; }
    const std::vector<ModAttachData>& BoneEffects() const override { return attachments; }
    void DressModel(Sprite3D& model) override {
        rematchModelTex(model);
        resetModelEmptyTexFromPee(&model);
    }
    void ApplyMaterials(Sprite3D& model, const std::string& resourceName, bool reverse) override;

    std::string rootPath;
    std::string animPath;
    std::string effectPath;
    std::vector<std::string> peeFiles;
    std::map<std::string, CPeeReader*> peeMaterials;  // one reference each
    std::vector<ModEffectData> effects;
    std::vector<ModAttachData> attachments;
    int version = 0;
    std::string modelPath;
    int modelState = kModelLoading;
    bool loaded = false;
    bool peeReady = false;
    bool modelDone = false;
    std::unique_ptr<CTextTokenReader> extData;  // the text after the sections, or null
    bool clipFailed = false;                  // the asynchronous clip load answered false
    std::set<std::string> failedEffects;      // effect files the asynchronous load found missing
    std::unique_ptr<MaterialDatas> rematchedMaterials;  // made at the first sprite dressed

private:
    int parseOldKeyed(CTextTokenReader& reader);
    int parseSequential(CTextTokenReader& reader);
    bool parseLegacyEffectLists(CTextTokenReader& reader);
    bool parseKeyedEffects(CTextTokenReader& reader, bool onBones);
    bool parsePeeBlocks(CTextTokenReader& reader);
    // An effect file name under effectPath; false when it leaves it.
    bool effectFile(CTextTokenReader& reader, std::string& out) const;
    // False when a listed name leaves the resource folders.
    bool runLegacyTail();
    // A model is wanted and named.
    bool wantsModel() const;
    void startModelLoad();
    bool effectsReady(bool reversed) const;
};

}  // namespace engine
