/*
 * Entry points for building FLS files: one converts a Zip file, the other merges two FLS archives
 * into a third. Both move entries in their stored form, without inflating and compressing them
 * again. Progress and errors are printed to standard output, and the return value tells the
 * outcome. In a merge the keep flags are settled over both directories first, and only then is the
 * output opened and filled.
 */
#include "files/fls/FlsExports.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "files/fls/FlsArchive.h"
#include "files/fls/FlsWriter.h"
#include "files/fls/ZipDirectory.h"

namespace engine {
namespace {

// Replaces the text from the last dot on: data.zip becomes data.fls, and a path without a dot just
// gets the ending.
std::string defaultFlsPath(const std::string& zipPath) {
    const size_t dot = zipPath.rfind('.');
    return (dot == std::string::npos ? zipPath : zipPath.substr(0, dot)) + ".fls";
}

// weakly_canonical also accepts a path whose last parts do not exist yet, as an output file's may
// not, and resolves links and dots in the rest. If either path cannot be resolved, the two count
// as different.
bool samePath(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// The directory of an archive the merge reads.
bool readFlsDirectory(const std::string& path, FlsArchive& archive) {
    std::string error;
    if (archive.open(path, error)) return true;
    std::printf("can't open Fls file: '%s'\n", path.c_str());
    return false;
}

// Stops at the first entry that cannot be read or written. The CRC-32 is not compared on the way,
// as readStored hands over the bytes without inflating them.
bool copyKeptEntries(const FlsArchive& archive, FlsWriter& writer) {
    for (const FlsEntry& e : archive.entries()) {
        if (!e.keep) continue;
        std::vector<uint8_t> stored;
        std::string error;
        if (!archive.readStored(e, stored, error)) {
            std::printf("%s\n", error.c_str());
            return false;
        }
        if (!writer.add(e, stored)) return false;
    }
    return true;
}

}  // namespace

int FlsZip2FlsExport(const char* zipPath, const char* flsPath) {
    if (!zipPath || !*zipPath) return 0;
    const std::string output = flsPath && *flsPath ? flsPath : defaultFlsPath(zipPath);
    // Tested before begin, because the output must not replace the Zip file it is made from.
    if (samePath(output, zipPath)) {
        std::printf("can't write Fls file over its Zip file: '%s'\n", output.c_str());
        return 0;
    }
    CZipDirectory zip;
    if (!zip.Read(zipPath)) return 0;
    std::printf("Writing Fls file '%s'\n", output.c_str());
    FlsWriter writer;
    if (!writer.begin(output)) {
        std::printf("can't create Fls file: '%s'\n", output.c_str());
        return 0;
    }
    // The entries and their stored bytes are parallel lists: index i means the same file in both.
    for (size_t i = 0; i < zip.entries().size(); ++i)
        if (!writer.add(zip.entries()[i], zip.storedData()[i])) {
            std::printf("can't write Fls file: '%s'\n", output.c_str());
            return 0;
        }
    if (!writer.finish()) {
        std::printf("can't write Fls file: '%s'\n", output.c_str());
        return 0;
    }
    std::printf("Had Writed fls file.\n");
    return 1;
}

const char* FlsVersionExport() { return "2.7.13,zqgame files <files@zqgame.invalid>,2017-2-13"; }

// Returns the number of added or updated files, 0 when there is nothing to merge, -1 or -2 when
// the first or second archive cannot be read, and -4 when the output fails. Say the base holds a
// and b, and the other archive a changed a, the same b and a new c: the base's a and the added b
// lose their keep flag, and the count is 2.
int FlsMergeExport(const char* basePath, const char* addPath, const char* outPath) {
    FlsArchive base, added;
    if (!basePath || !readFlsDirectory(basePath, base)) return -1;
    if (!addPath || !readFlsDirectory(addPath, added)) return -2;

    int count = 0;
    for (FlsEntry& add : added.entries()) {
        FlsEntry* match = nullptr;
        for (FlsEntry& b : base.entries())
            if (b.name == add.name) {
                match = &b;
                break;
            }
        if (!match) {
            std::printf("Will add file[%s]\n", add.name.c_str());
            ++count;
        } else if (match->crc == add.crc && match->fileSize == add.fileSize) {
            std::printf("Is the same file:%s\n", add.name.c_str());
            add.keep = false;
        } else {
            std::printf("Will update org fls file:%s\n", add.name.c_str());
            match->keep = false;
            ++count;
        }
    }
    // Decided before the output path is looked at, so a merge without changes writes no file and
    // returns 0 even when outPath is null.
    if (count == 0) {
        std::printf("Need not merge,mergeCount=0\n");
        return 0;
    }
    // Writing over an input would destroy it while it is still being read.
    if (!outPath || !*outPath || samePath(outPath, basePath) || samePath(outPath, addPath)) {
        std::printf("can't create merged Fls file: '%s'\n", outPath ? outPath : "");
        return -4;
    }
    FlsWriter writer;
    if (!writer.begin(outPath)) return -4;
    // Kept base entries come first and the added ones follow, so an updated file moves behind the
    // unchanged ones. finish runs only if both copies succeeded.
    if (!copyKeptEntries(base, writer) || !copyKeptEntries(added, writer) || !writer.finish()) {
        std::printf("can't write merged Fls file: '%s'\n", outPath);
        return -4;
    }
    std::printf("Had update[%d]file(s).\n", count);
    return count;
}

}  // namespace engine
