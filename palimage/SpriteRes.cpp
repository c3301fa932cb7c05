/*
 * Parses a sprite configuration into image file names and a frame list, then loads those files.
 * ParseConfig has to run before the loaders, because they use the package, branch path and file
 * names it stores; it appends to the lists without emptying them. LoadAllImages tries a file under
 * its own name, then under the default name, and hands the resources to the caller's list.
 */
#include "palimage/SpriteRes.h"

#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "palimage/ImagesRes.h"
#include "utils/GbkConvert.h"
#include "utils/TextTokenReader.h"

namespace engine {

void IgsImageList::clear() {
    for (CImagesRes* res : images) res->release();
    images.clear();
}

bool CSpriteRes::ParseConfig(CTextTokenReader& reader, const std::string& path, const std::string& package) {
    constexpr int32_t kMissing = CTextTokenReader::kMissingInt;
    bool anyFileName = false;
    if (auto images = reader.ExtractSection("images", '[', ']')) {
        packageName_ = ConvertGBKToUTF8(images->GetKeyValue("PackageName", true));
        branchPath_ = ConvertGBKToUTF8(images->GetKeyValue("BranchPath", true));
        defaultFileName_ = ConvertGBKToUTF8(images->GetKeyValue("DefaultFileName", true));
        // Numbering starts at 1 and ends at the first gap: FileName1 and FileName3 without
        // FileName2 yield one file.
        for (int i = 1;; ++i) {
            const std::string name = images->GetKeyValue("FileName" + std::to_string(i), true);
            if (name.empty()) break;
            fileNames_.push_back(ConvertGBKToUTF8(name));
            anyFileName = true;
        }
        const int32_t first = images->GetKeyInt("PalPro", true);
        if (first != kMissing) {
            std::array<int32_t, 9> values{first};
            for (int i = 1; i < 9; ++i) values[size_t(i)] = images->ReadInt();
            palPro_ = values;
        }
        const int32_t scale = images->GetKeyInt("Scale", true);
        // A scale of 10000 becomes 32768 and 5000 becomes 16384; the 64-bit product cannot
        // overflow.
        scale_ = scale == kMissing ? 0 : int32_t(int64_t(scale) * 32768 / 10000);
    }
    std::unique_ptr<CTextTokenReader> framesSection = reader.ExtractSection("frames", '[', ']');

    // Without a package name the files are sought beside the configuration: a/hero.spr gives the
    // branch path a/ and, if no file was listed, hero.igs. A BranchPath read above is replaced
    // here.
    if (packageName_.empty()) {
        packageName_ = package;
        const size_t slash = path.find_last_of("/\\");
        branchPath_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        if (!anyFileName) {
            const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
            fileNames_.push_back(base.substr(0, base.size() >= 3 ? base.size() - 3 : 0) + "igs");
        }
    }

    if (framesSection) {
        const bool manyFiles = fileNames_.size() > 1;
        for (;;) {
            // The file column is read only when several files are listed: 1 5 3 is then file 1,
            // frame 5, 3 ticks, while a single file uses just 5 3.
            const int32_t file = manyFiles ? framesSection->ReadInt() : 0;
            const char* before = framesSection->cursor();
            const int32_t frame = framesSection->ReadInt();
            if (frame == kMissing || file == kMissing) break;
            // Reading on by more than 4 characters is only logged; the entry is still added.
            if (framesSection->cursor() - before > 4) logResFormatError(path.c_str(), 1, "err 1!");
            before = framesSection->cursor();
            const int32_t circles = framesSection->ReadInt();
            if (framesSection->cursor() - before > 8) logResFormatError(path.c_str(), 1, "err 2!");
            frames_.push_back({uint8_t(file), uint16_t(frame), uint8_t(circles == kMissing ? 0 : circles)});
        }
    }
    if (frames_.empty()) frames_.push_back({0, 0, 1});
    return true;
}

int CSpriteRes::LoadImages(CImagesRes* res, const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    Data data = files->getData(files->fullPathForFilename(path), true, true);
    if (data.isNull() || !res->Load(data.getBytes(), data.getSize(), path, packageName_)) {
        logError("ERROR: CImagesRes:%s Load failed!", path.c_str());
        return -1;
    }
    return 0;
}

int CSpriteRes::LoadAllImages(IgsImageList& container) {
    container.clear();
    for (std::string& name : fileNames_) {
        auto* res = new CImagesRes(branchPath_ + name);
        if (LoadImages(res, branchPath_ + name) != 0) {
            // The default file goes into the same resource object. If that fails too, this
            // resource is released, while those loaded before it stay in the container.
            if (defaultFileName_.empty() || LoadImages(res, branchPath_ + defaultFileName_) != 0) {
                res->release();
                return -1;
            }
            // name refers into fileNames_, so a later call asks for the default file directly.
            name = defaultFileName_;
        }
        container.images.push_back(res);
    }
    return 0;
}

}  // namespace engine
