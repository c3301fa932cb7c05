#pragma once
// The process's armature, animation and texture records by name, and what each armature file
// registered, so that removing the file takes its records with it. Game thread only: decoders
// on a worker fill a DataReadContext, which is registered here afterwards.
#include <string>
#include <unordered_map>
#include <vector>

#include "armature/ArmatureData.h"
#include "armature/DataReadContext.h"
#include "armature/DataReaderHelper.h"
#include "armature/SheetFrameRetainer.h"

namespace armature {

struct ArmatureFileInfo {
    std::vector<std::string> plistPaths;  // in order, duplicates kept
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();
    // Drops every record, the kept sheet frames and the list of loaded files (shutdown).
    static void destroyInstance();

    // Loads the file with the sheets it lists.
    void addArmatureFileInfo(const std::string& configPath);
    // Loads the file with the given sheet in place of the listed ones.
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath, const std::string& configPath);
    // Loads the file with the sheets it lists on worker 0; progress reports on the game thread.
    void addArmatureFileInfoAsync(const std::string& configPath, LoadProgress progress, int tag);
    // Drops the file's records (by the names it registered) and its sheets, so that it can load again.
    void removeArmatureFileInfo(const std::string& configPath);

    // A second record of a name replaces (and releases) the first.
    void addArmatureData(const std::string& name, ArmatureData* data, const std::string& configPath);
    void addAnimationData(const std::string& name, AnimationData* data, const std::string& configPath);
    void addTextureData(const std::string& name, TextureData* data, const std::string& configPath);
    ArmatureData* getArmatureData(const std::string& name) const;
    AnimationData* getAnimationData(const std::string& name) const;
    TextureData* getTextureData(const std::string& name) const;

    bool isAutoLoadSpriteFile() const { return autoLoadSpriteFile_; }
    void setAutoLoadSpriteFile(bool on) { autoLoadSpriteFile_ = on; }

    // Appends the sheet to the file's list and loads it; an empty image path lets the sheet
    // find its own texture.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath, const std::string& configPath);

    // Registers a finished decode under its file path, then loads the sheets it listed: those
    // whose plist exists and is not a particle system.
    void registerDecoded(DataReadContext& context);

    const ArmatureFileInfo* getFileInfo(const std::string& configPath) const;
    // The file that added the animation data of that name ("" when none did).
    std::string fileOfAnimation(const std::string& name) const;
    ArmatureFileInfo& fileInfo(const std::string& configPath) { return fileInfos_[configPath]; }

private:
    template <typename T>
    using Registry = std::unordered_map<std::string, DataPtr<T>>;
    template <typename T>
    void add(Registry<T>& registry, std::vector<std::string> ArmatureFileInfo::*names, const std::string& name,
             T* data, const std::string& configPath);

    Registry<ArmatureData> armatures_;
    Registry<AnimationData> animations_;
    Registry<TextureData> textures_;
    std::unordered_map<std::string, ArmatureFileInfo> fileInfos_;
    SheetFrameRetainer sheets_;
    bool autoLoadSpriteFile_ = false;
};

}  // namespace armature
