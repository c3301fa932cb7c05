#pragma once
// Entry points of the resource file layer: every resource read of the engine opens here.
#include <string>
#include <string_view>

#include "files/File.h"

namespace engine {

// Absolute paths open plain files; relative ones open the hashed loose file (when encrypted
// loose files are enabled) or the pack entry. Null when nothing opens.
ICCFile* CCf_OpenFile(const char* path, const char* mode);
ICCFile* CCf_Open(const char* path, const char* mode);
void CCf_CloseFile(ICCFile* file);

bool CCf_IsFileInPack(std::string_view name);
bool CCf_IsFileExist(const char* name, bool skipPacks);

void CCf_SetEncryptFilesEnabled(bool enabled);
bool CCf_IsEncryptFilesEnabled();

// A line of a pack or verify list: without ':' through the file lookup, otherwise as written.
std::string CCf_ResolvePath(const std::string& line);

// Holds a file object for one scope.
struct FileHolder {
    ICCFile* file = nullptr;
    explicit FileHolder(ICCFile* f) : file(f) {}
    ~FileHolder() { CCf_CloseFile(file); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    explicit operator bool() const { return file != nullptr; }
    ICCFile* operator->() const { return file; }
};

}  // namespace engine
