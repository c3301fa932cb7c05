#include "files/pack/PackManager.h"

#include <fstream>

#include "engine/base/Log.h"
#include "files/FileLayer.h"
#include "files/PathHash.h"

namespace engine {

CPackManager& CPackManager::instance() {
    static CPackManager manager;
    return manager;
}

std::shared_ptr<const CPackManager::PackSet> CPackManager::openSet(const std::vector<std::string>& paths) {
    auto set = std::make_shared<PackSet>();
    for (const std::string& path : paths) {
        if (set->readers.size() == kMaxLoadedPacks) {
            logError("pack list holds more than %d packs; %s and the ones after it are ignored", kMaxLoadedPacks,
                     path.c_str());
            break;
        }
        auto reader = std::make_unique<CXPackReader>();
        // Lines that do not name a valid pack are passed over silently.
        if (reader->Open(path, static_cast<int>(set->readers.size()))) set->readers.push_back(std::move(reader));
    }
    return set;
}

bool CPackManager::LoadPackList(const std::string& listPath) {
    std::ifstream list(listPath);
    if (!list) {
        CloseAll();
        return false;
    }
    std::vector<std::string> paths;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        paths.push_back(CCf_ResolvePath(line));
    }
    m_set.store(openSet(paths));
    return true;
}

void CPackManager::LoadPacks(const std::vector<std::string>& paths) { m_set.store(openSet(paths)); }

void CPackManager::CloseAll() { m_set.store(std::make_shared<const PackSet>()); }

int CPackManager::packCount() const { return static_cast<int>(current()->readers.size()); }

bool CPackManager::FindEntry(std::string_view name, PackEntryInfo& info) const {
    if (name.empty()) return false;
    return FindEntryById(HashResPath(name), info);
}

bool CPackManager::FindEntryById(uint32_t id, PackEntryInfo& info) const {
    auto set = current();
    for (const auto& reader : set->readers)
        if (reader->FindEntry(id, info)) return true;
    return false;
}

int64_t CPackManager::ReadPart(PackEntryInfo& info, void* destination, int64_t n) const {
    auto set = current();
    if (info.packIndex < 0 || static_cast<size_t>(info.packIndex) >= set->readers.size()) return 0;
    return set->readers[static_cast<size_t>(info.packIndex)]->ReadPart(info, destination, n);
}

uint8_t* CPackManager::ReadEntry(const PackEntryInfo& info, const std::string&, bool addNul) const {
    auto set = current();
    if (info.packIndex < 0 || static_cast<size_t>(info.packIndex) >= set->readers.size()) return nullptr;
    return set->readers[static_cast<size_t>(info.packIndex)]->ReadEntry(info, addNul);
}

int CCf_LoadPackageFiles(const char* listPath, const char* tag) {
    if (!listPath || !*listPath || !tag || !*tag) return 0;
    return CPackManager::instance().LoadPackList(listPath) ? 1 : 0;
}

void CCf_UnloadPackages() { CPackManager::instance().CloseAll(); }

}  // namespace engine
