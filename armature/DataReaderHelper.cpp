#include "armature/DataReaderHelper.h"

#include <algorithm>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "armature/C2BReader.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"

namespace armature {
namespace {

constexpr const char* kSource = "armature\\DataReaderHelper";

// Game thread only; in load order.
std::vector<std::string>& loadedFiles() {
    static std::vector<std::string> files;
    return files;
}

// The platform kinds this layer does not read, by extension; null for ".c2b" and unknown ones.
const char* unreadKind(const std::string& extension) {
    if (extension == ".xml") return "XML";
    if (extension == ".json" || extension == ".exportjson") return "JSON";
    if (extension == ".csb") return "binary (.csb)";
    return nullptr;
}

}  // namespace

void DataReaderHelper::addDataFromFile(const std::string& path) {
    if (isConfigFileLoaded(path)) return;
    loadedFiles().push_back(path);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string extension = files->getFileExtension(path);
    if (const char* kind = unreadKind(extension)) {
        engine::logResError(kSource, "addDataFromFile", "ERROR_RES", path.c_str(), engine::kResParsing,
                            "%s armature files are not supported", kind);
        return;
    }
    DataReadContext context;
    context.filePath = path;
    context.baseFolder = DataReadContext::baseFolderOf(path);
    context.autoLoadSheets = ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
    if (extension == ".c2b") {
        const engine::Data data = files->getDataFromFile(files->fullPathForFilename(path), true);
        engine::BundleReader reader;
        reader.init(data.getBytes(), data.getSize());
        decodeC2B(reader, context);
    }
    if (context.armatures.empty() && context.animations.empty() && context.textures.empty())
        engine::logResError(kSource, "addDataFromFile", "ERROR_RES", path.c_str(), engine::kResParsing,
                            "the armature file holds no armature, animation or texture");
    ArmatureDataManager::getInstance()->registerDecoded(context);
}

void DataReaderHelper::removeConfigFile(const std::string& path) {
    auto& files = loadedFiles();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

bool DataReaderHelper::isConfigFileLoaded(const std::string& path) {
    const auto& files = loadedFiles();
    return std::find(files.begin(), files.end(), path) != files.end();
}

void DataReaderHelper::clearConfigFiles() { loadedFiles().clear(); }

}  // namespace armature
