/*
 * Chooses a skeleton reader from the version text inside the file and runs it. Both the JSON and
 * the binary path first extract the version, then look it up in one fixed table of function pairs.
 * parseType is separate: it tells callers from the file name which path to take.
 */
#include "spinenode/SpineParsers.h"

#include <map>
#include <memory>

#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "spine/SkeletonBinary.h"
#include "spine/SkeletonJson.h"

namespace spine {

namespace {

constexpr const char* kSourceFile = "spinenode/SpineAnimationManager.cpp";

const std::map<std::string, SpineParserPair>& parserTable() {
    // Built on first use; C++ makes that initialisation thread-safe, and pointers into the table
    // stay valid afterwards.
    static const std::map<std::string, SpineParserPair> table = [] {
        const SpineParserPair runtime{&spSkeletonJson_readSkeletonDataRoot, &spSkeletonBinary_readSkeletonData};
        return std::map<std::string, SpineParserPair>{
            {"3.6.53", runtime},
            {"3.6.52", runtime},
            {"3.6.39", runtime},
            {"3.6.32", runtime},
            {"3.4.02", {&SkeletonJsonCompatible3_4_02::readSkeletonData, &SkeletonBinaryCompatible3_4_02::readSkeletonData}},
            {"3.2.01", {&SkeletonJsonCompatible3_2_01::readSkeletonData, &SkeletonBinaryCompatible3_2_01::readSkeletonData}},
        };
    }();
    return table;
}

}  // namespace

const SpineParserPair* findParsers(const std::string& version) {
    const auto& table = parserTable();
    auto found = table.find(version);
    if (found == table.end()) found = table.find("3.4.02");
    return found == table.end() ? nullptr : &found->second;
}

spSkeletonData* readSkeletonJson(spSkeletonJson* reader, const char* text, std::size_t length) {
    // The tree is disposed on every return path, after the reader has finished with it.
    std::unique_ptr<Json, void (*)(Json*)> root(Json_create(text, length), Json_dispose);
    if (!root) return nullptr;
    const Json* skeleton = Json_getItem(root.get(), "skeleton");
    const std::string version = skeleton ? Json_getString(skeleton, "spine", "") : "";
    const SpineParserPair* parsers = findParsers(version);
    return parsers && parsers->readJson ? parsers->readJson(reader, root.get()) : nullptr;
}

spSkeletonData* readSkeletonBinary(spSkeletonBinary* reader, const unsigned char* bytes, std::size_t length) {
    std::string version, hash;
    // Only the version is needed here, to choose the reader, which is then given the bytes from
    // the start again.
    readSkeletonBinaryHeader(bytes, length, &version, &hash);
    const SpineParserPair* parsers = findParsers(version);
    return parsers && parsers->readBinary ? parsers->readBinary(reader, bytes, length) : nullptr;
}

int parseType(const std::string& path) {
    const std::string extension = engine::FileUtils::getInstance()->getFileExtension(path);
    if (extension == ".skel") return 1;
    if (extension == ".json") return 2;
    engine::logResError(kSourceFile, "spine::SpineAnimationManager::parseType", "ERROR_RES", path.c_str(),
                        engine::kResParsing, "unsupport format!");
    return 0;
}

}  // namespace spine
