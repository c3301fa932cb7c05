/*
 * Keeps the decoded armatures, animations and textures by name, along with a list for each
 * configuration file of what it brought in. Loading first makes the file's entry and then calls
 * the reader; decoded records come back through registerDecoded, which fills the registries and
 * loads the sprite sheets. Removing a file walks its entry to undo all of that. The registries
 * hold counted references, and the getters lend plain pointers that callers must retain if they
 * keep them past a removal.
 */
#include "armature/ArmatureDataManager.h"

#include <memory>

#include "armature/DataReaderHelper.h"
#include "armature/GlobalFunc.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "files/FileUtils.h"

namespace armature {
namespace {

// Ahead of the sprite-frame cache and the file utilities: the manager gives back the frames of
// the sheets its files listed, reading those sheets' lists.
constexpr int kPurgeArmatureData = 14;

// Held in a function so that it is made on first use; destroyInstance empties it and the next
// getInstance makes a new manager.
std::unique_ptr<ArmatureDataManager>& instance() {
    static std::unique_ptr<ArmatureDataManager> manager;
    return manager;
}

// Looks a name up without adding it, which operator[] would do; an unknown name gives null.
template <typename T>
T* find(const std::unordered_map<std::string, DataPtr<T>>& registry, const std::string& name) {
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second.get();
}

}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    // The director's end (a full purge) lets go of the files' data and of the frames it holds,
    // whose textures belong to the ended context: a restart reads the files again.
    static const bool purged = (engine::addDirectorPurgeStep(kPurgeArmatureData, "armature data",
                                                             [](bool full) {
                                                                 // The step is registered once per process, by the
                                                                 // static's initialiser, even if the manager is made
                                                                 // again later. A purge that is not full leaves the
                                                                 // data in place.
                                                                 if (full) destroyInstance();
                                                             }),
                                true);
    static_cast<void>(purged);
    if (!instance()) instance() = std::make_unique<ArmatureDataManager>();
    return instance().get();
}

void ArmatureDataManager::destroyInstance() {
    instance().reset();
    // The reader keeps its own record of configuration files, which has to be cleared along with
    // the registries.
    DataReaderHelper::clearConfigFiles();
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configPath) {
    // Makes an empty entry if there is none, so getFileInfo finds the file even before anything is
    // decoded. A second call keeps the names already listed.
    fileInfos_[configPath];
    autoLoadSpriteFile_ = true;
    DataReaderHelper::addDataFromFile(configPath);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configPath) {
    fileInfos_[configPath];
    // The caller names the sheet here, so the flag is cleared before the reader is called and the
    // sheet is added by hand afterwards.
    autoLoadSpriteFile_ = false;
    DataReaderHelper::addDataFromFile(configPath);
    addSpriteFrameFromFile(plistPath, imagePath, configPath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configPath, LoadProgress progress, int tag) {
    fileInfos_[configPath];
    autoLoadSpriteFile_ = true;
    DataReaderHelper::addDataFromFileAsync("", "", configPath, std::move(progress), tag);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configPath) {
    auto it = fileInfos_.find(configPath);
    if (it != fileInfos_.end()) {
        // The lists are moved out before the entry is erased, because the loops below still need
        // them.
        const ArmatureFileInfo info = std::move(it->second);
        fileInfos_.erase(it);
        for (const std::string& name : info.armatures) armatures_.erase(name);
        for (const std::string& name : info.animations) animations_.erase(name);
        for (const std::string& name : info.textures) textures_.erase(name);
        // Pairs with the retain in addSpriteFrameFromFile: a sheet added twice for this file is
        // listed twice and released twice.
        for (const std::string& plist : info.plistPaths) sheets_.release(plist);
    }
    // Called even when the manager has no entry, so the reader forgets the path in either case.
    DataReaderHelper::removeConfigFile(configPath);
}

// The member pointer chooses which of the file's name lists is extended, so one body serves all
// three kinds of record.
template <typename T>
void ArmatureDataManager::add(Registry<T>& registry, std::vector<std::string> ArmatureFileInfo::*names,
                              const std::string& name, T* data, const std::string& configPath) {
    (fileInfos_[configPath].*names).push_back(name);
    // DataPtr adopts a plain pointer without counting it, so the registry's reference is taken
    // first. Without this, the caller's release would free a record that is still registered. A
    // record already stored under the name is released by the assignment.
    data->retain();
    registry[name] = DataPtr<T>(data);
}

void ArmatureDataManager::addArmatureData(const std::string& name, ArmatureData* data, const std::string& configPath) {
    add(armatures_, &ArmatureFileInfo::armatures, name, data, configPath);
}
void ArmatureDataManager::addAnimationData(const std::string& name, AnimationData* data, const std::string& configPath) {
    add(animations_, &ArmatureFileInfo::animations, name, data, configPath);
}
void ArmatureDataManager::addTextureData(const std::string& name, TextureData* data, const std::string& configPath) {
    add(textures_, &ArmatureFileInfo::textures, name, data, configPath);
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const { return find(armatures_, name); }
AnimationData* ArmatureDataManager::getAnimationData(const std::string& name) const { return find(animations_, name); }
TextureData* ArmatureDataManager::getTextureData(const std::string& name) const { return find(textures_, name); }

// Searches the files' lists one by one, as no index leads from an animation to its file; a name
// that no file lists gives an empty string.
std::string ArmatureDataManager::fileOfAnimation(const std::string& name) const {
    for (const auto& [path, info] : fileInfos_)
        for (const std::string& animation : info.animations)
            if (animation == name) return path;
    return {};
}

const ArmatureFileInfo* ArmatureDataManager::getFileInfo(const std::string& configPath) const {
    auto it = fileInfos_.find(configPath);
    return it == fileInfos_.end() ? nullptr : &it->second;
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configPath) {
    // Each call adds one list entry and one retain, and the two must stay paired for the removal
    // to balance.
    fileInfos_[configPath].plistPaths.push_back(plistPath);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (imagePath.empty())
        cache->addSpriteFramesWithFile(plistPath);
    else
        cache->addSpriteFramesWithFileAndTextureFile(plistPath, imagePath);
    sheets_.retain(plistPath);
}

void ArmatureDataManager::registerDecoded(DataReadContext& context) {
    // The context still owns the records while they are added; the clears below drop its
    // references and leave the registry's. Cleared lists also keep a context passed in again from
    // registering the same names twice.
    for (auto& data : context.armatures) addArmatureData(data->name, data.get(), context.filePath);
    for (auto& data : context.animations) addAnimationData(data->name, data.get(), context.filePath);
    for (auto& data : context.textures) addTextureData(data->name, data.get(), context.filePath);
    context.armatures.clear();
    context.animations.clear();
    context.textures.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (; !context.sheetQueue.empty(); context.sheetQueue.pop_front()) {
        // With a base folder of "a/" and a queued "b" this is "a/b.plist". A missing list or a
        // particle's plist is skipped but still leaves the queue, so the queue ends empty.
        const std::string plist = context.baseFolder + context.sheetQueue.front() + ".plist";
        if (files->isFileExist(plist) && !GlobalFunc::IsParticlePlist(plist))
            addSpriteFrameFromFile(plist, "", context.filePath);
    }
}

}  // namespace armature
