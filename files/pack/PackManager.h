#pragma once
// The loaded packs, in the order of the scripts' pack list; the first listed wins.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/pack/PackReader.h"

namespace engine {

inline constexpr int kMaxLoadedPacks = 32;

class CPackManager {
public:
    static CPackManager& instance();

    // Replaces the whole set of packs by those named in the list, one path per line.
    bool LoadPackList(const std::string& listPath);
    // Replaces the set by the given pack paths (as a list would name them).
    void LoadPacks(const std::vector<std::string>& paths);
    bool FindEntry(std::string_view name, PackEntryInfo& info) const;
    bool FindEntryById(uint32_t id, PackEntryInfo& info) const;
    int64_t ReadPart(PackEntryInfo& info, void* destination, int64_t n) const;
    uint8_t* ReadEntry(const PackEntryInfo& info, const std::string& name, bool addNul) const;
    void CloseAll();
    int packCount() const;

private:
    // Readers in flight keep the set they started with alive while a reload swaps in a new one.
    struct PackSet {
        std::vector<std::unique_ptr<CXPackReader>> readers;
    };
    std::shared_ptr<const PackSet> current() const { return m_set.load(); }
    // A pack path and, from a list, the line that named it (number 0 from no list).
    struct ListedPack {
        std::string path;
        std::string line;
        int lineNumber = 0;
    };
    // Lines whose file is no pack are named in a line each, under the list's path.
    static std::shared_ptr<const PackSet> openSet(const std::vector<ListedPack>& packs, const std::string& listPath);

    std::atomic<std::shared_ptr<const PackSet>> m_set{std::make_shared<const PackSet>()};
};

int CCf_LoadPackageFiles(const char* listPath, const char* tag);
void CCf_UnloadPackages();

}  // namespace engine
