#pragma once
// Opens existing packs for update, appends or replaces entries, and rewrites a pack's index and
// header on close. Changes go to a working copy beside the pack that replaces it only once the
// new index and header are written; a write that fails (a full disk) leaves the pack as it was.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/cpak/Cpak.h"
#include "files/pack/PackFormat.h"
#include "files/pack/PackNameList.h"

namespace engine {

inline constexpr int kPackWriterSlots = 24;

class CCAloneFile;

// One element as ScanAllPack hands it to its callback.
struct ElemInfo {
    int nPakIndex = 0;
    int nElemIndex = 0;
    uint32_t uId = 0;
    uint32_t uOrgSize = 0;
    uint32_t uStoreSize = 0;
    uint32_t uType = 0;  // bits 27-31 of the index word
    uint32_t uTime = 0;
    uint32_t uExtra = 0;
    std::string szName;
};

struct PackSlot {
    CCAloneFile* file = nullptr;  // the pack, then its working copy once changed
    PackHeader header;
    std::vector<PackIndexEntry> index;
    uint32_t dataEnd = 0;
    bool dirty = false;
    bool writeFailed = false;  // the working copy is not to be trusted: it never replaces the pack
    std::string path;          // as given: the pack that is read and finally replaced
    std::string workingPath;   // the copy being written, empty until the first change
    bool open() const { return file != nullptr; }
};

class CXPackWriter {
public:
    CXPackWriter();
    ~CXPackWriter();
    CXPackWriter(const CXPackWriter&) = delete;
    CXPackWriter& operator=(const CXPackWriter&) = delete;

    int OpenPack(const std::string& path);
    bool ClosePack(int slot);
    bool AddElemToPak(const ElemInfo& info, const uint8_t* bytes);
    bool ScanAllPack(const std::function<bool(const ElemInfo&)>& callback, int& count, const char* namePrefix);
    const PackSlot* GetPackItem(int slot) const;
    int GetElemCount(int slot) const;
    // Whether the element's stored bytes lie inside its pack (the index is not trusted).
    bool ElemInFile(int slot, int position);
    // The stored bytes of an element, raw; the count copied.
    int64_t GetElemData(int slot, int position, uint8_t* buffer, int64_t capacity);

    // cpak merges: load a cpak, take another's records, write the union back.
    bool UnpackSimpleIndexInfo(const std::string& path);
    bool CombineSimpleIndex(const CXPackWriter& source);
    bool WriteSimpleIndex(uint32_t tag);
    uint32_t cpakTag() const { return m_cpak.header.tag(); }

private:
    bool validSlot(int slot) const { return slot >= 0 && slot < kPackWriterSlots && m_slots[slot].open(); }
    bool ensureWorkingCopy(PackSlot& slot);
    bool writeFileFragment(PackSlot& slot, uint64_t offset, const uint8_t* bytes, uint32_t size);
    void releaseSlot(PackSlot& slot);

    PackSlot m_slots[kPackWriterSlots];
    CPackNameList m_PackPartnerList[kPackWriterSlots];

    struct CpakHolder {
        std::string path;
        CpakHeader header;
        std::map<uint32_t, CpakRecord> records;
    } m_cpak;
};

// Counters of the running pack combine, for its log lines.
struct CombinePakDebugInfo {
    std::string destPak, srcPak;
    int desPackIndex = -1, srcPackIndex = -1;
    int destCount = 0, srcCount = 0, replaceCount = 0, addCount = 0;
    uint32_t srcDataOffset = 0, destDataOffset = 0, srcIndexTableOffset = 0, destIndexTableOffset = 0;
    uint32_t newAddFileCount = 0;
};
extern CombinePakDebugInfo g_combinePakDebugInfo;

}  // namespace engine
