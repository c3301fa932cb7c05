#include "files/fls/ZipDirectory.h"

#include <unzip.h>

#include <cstdio>

#include "files/codec/DecodeData.h"

namespace engine {
namespace {

struct ZipCloser {
    unzFile zip;
    ~ZipCloser() {
        if (zip) unzClose(zip);
    }
};

}  // namespace

bool CZipDirectory::Read(const std::string& zipPath) {
    m_path = zipPath;
    m_entries.clear();
    m_stored.clear();
    std::printf("Analysing Zip file '%s'\n", zipPath.c_str());
    if (std::FILE* probe = std::fopen(zipPath.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        std::printf("can't open Zip file: '%s'\n", zipPath.c_str());
        return false;
    }
    ZipCloser zip{unzOpen64(zipPath.c_str())};
    unz_global_info64 global;
    // The end record must close the file: an archive comment is not allowed.
    if (!zip.zip || unzGetGlobalInfo64(zip.zip, &global) != UNZ_OK || global.size_comment != 0) {
        std::printf("not a Zip file: '%s'\n", zipPath.c_str());
        return false;
    }
    for (int r = unzGoToFirstFile(zip.zip); r == UNZ_OK; r = unzGoToNextFile(zip.zip)) {
        unz_file_info64 info;
        char name[kFlsMaxName + 1] = {};  // the first 256 bytes of the name, always terminated
        if (unzGetCurrentFileInfo64(zip.zip, &info, name, kFlsMaxName, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.compressed_size > kMaxDecodedSize || info.uncompressed_size > UINT32_MAX ||
            (info.compression_method != 0 && info.compression_method != Z_DEFLATED)) {
            std::printf("can't read Zip file '%s'\n", zipPath.c_str());
            return false;
        }
        FlsEntry e;
        e.compression = static_cast<uint16_t>(info.compression_method);
        e.time = static_cast<uint16_t>(info.dosDate & 0xFFFF);
        e.date = static_cast<uint16_t>(info.dosDate >> 16);
        e.crc = static_cast<uint32_t>(info.crc);
        e.dataSize = static_cast<uint32_t>(info.compressed_size);
        e.fileSize = static_cast<uint32_t>(info.uncompressed_size);
        e.name = name;
        for (char& c : e.name)
            if (c == '/') c = '\\';
        // Raw mode hands over the entry's bytes exactly as stored.
        int method = 0, level = 0;
        std::vector<uint8_t> stored(e.dataSize);
        bool ok = unzOpenCurrentFile2(zip.zip, &method, &level, 1) == UNZ_OK;
        if (ok && e.dataSize)
            ok = unzReadCurrentFile(zip.zip, stored.data(), e.dataSize) == static_cast<int>(e.dataSize);
        ok = unzCloseCurrentFile(zip.zip) == UNZ_OK && ok;
        if (!ok) {
            std::printf("bad local file header in %s\n", zipPath.c_str());
            return false;
        }
        std::printf("Had read a file[%s] from zip file.\n", e.name.c_str());
        m_entries.push_back(std::move(e));
        m_stored.push_back(std::move(stored));
    }
    std::printf("Read zip paths finish.\n\n");
    return true;
}

}  // namespace engine
