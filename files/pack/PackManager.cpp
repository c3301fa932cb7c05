#include "files/pack/PackManager.h"

#include <fstream>

#include "engine/base/Log.h"
#include "files/FileLayer.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"
#include "files/PathHash.h"
#include "files/pack/PackRefusal.h"

namespace engine {

CPackManager& CPackManager::instance() {
    static CPackManager manager;
    return manager;
}

std::shared_ptr<const CPackManager::PackSet> CPackManager::openSet(const std::vector<ListedPack>& packs,
                                                                   const std::string& listPath) {
    auto set = std::make_shared<PackSet>();
    for (const ListedPack& pack : packs) {
        if (set->readers.size() == kMaxLoadedPacks) {
            logError("pack list holds more than %d packs; %s and the ones after it are ignored", kMaxLoadedPacks,
                     shownName(pack.path).c_str());
            break;
        }
        auto reader = std::make_unique<CXPackReader>();
        if (reader->Open(pack.path, static_cast<int>(set->readers.size())))
            set->readers.push_back(std::move(reader));
        else if (pack.lineNumber > 0)
            logPackListMistake(listPath, pack.lineNumber, pack.line, reader->refusal());
    }
    return set;
}

bool CPackManager::LoadPackList(const std::string& listPath) {
    std::ifstream list(listPath, std::ios::binary);
    if (!list) {
        CloseAll();
        return false;
    }
    std::vector<ListedPack> packs;
    int lineNumber = 0;
    for (std::string line; std::getline(list, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        packs.push_back({CCf_ResolvePath(line), line, lineNumber});
    }
    m_set.store(openSet(packs, listPath));
    return true;
}

void CPackManager::LoadPacks(const std::vector<std::string>& paths) {
    std::vector<ListedPack> packs;
    for (const std::string& path : paths) packs.push_back({path, path, 0});
    m_set.store(openSet(packs, std::string()));
}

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
    const bool read = CPackManager::instance().LoadPackList(listPath);
    // The lookup's answers named the packs loaded before (or the loose files they now shadow).
    if (FileUtils* utils = FileUtils::getInstance()) utils->purgeCachedEntries();
    return read ? 1 : 0;
}

void CCf_UnloadPackages() { CPackManager::instance().CloseAll(); }

}  // namespace engine
