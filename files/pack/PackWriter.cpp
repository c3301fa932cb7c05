/*
 * Updates packs through a fixed set of slots, and separately merges cpak record lists. Opening
 * loads a pack's header and index into a slot; adding an element writes its bytes to a working
 * copy and changes only the index in memory; closing writes the index behind the data, then the
 * header, and puts the copy in the pack's place. Lookups are binary searches, so the code relies
 * on each index being in ascending id order. The cpak side needs a load first, since that sets the
 * path the merged records are written to.
 */
#include "files/pack/PackWriter.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/base/Log.h"
#include "files/AloneFile.h"
#include "files/FileLayer.h"
#include "platform/ReplaceFile.h"

namespace engine {

// One set of counters for every writer in the process: AddElemToPak raises them and ScanAllPack
// compares srcPackIndex with the slot it is in.
CombinePakDebugInfo g_combinePakDebugInfo;

CXPackWriter::CXPackWriter() = default;

// Closing commits as well as frees, so a slot with pending changes still replaces its pack here.
CXPackWriter::~CXPackWriter() {
    for (int i = 0; i < kPackWriterSlots; ++i) ClosePack(i);
}

// Shared by failed opens and closes, so the file and the working path may each be absent. A path
// still set means the copy was not committed, and it is discarded; ClosePack clears it after a
// successful commit.
void CXPackWriter::releaseSlot(PackSlot& slot) {
    if (slot.file) slot.file->Release();
    if (!slot.workingPath.empty()) platform::discardReplacement(slot.workingPath);
    // The slot must be an element of m_slots, because its number comes from its distance to the
    // first one.
    const int number = static_cast<int>(&slot - m_slots);
    m_PackPartnerList[number].Clear();
    slot = PackSlot{};
}

// Takes the lowest free slot and returns its number, or -1 when all are taken or the pack is
// missing, malformed or unreadable.
int CXPackWriter::OpenPack(const std::string& path) {
    int number = 0;
    while (number < kPackWriterSlots && m_slots[number].open()) ++number;
    if (number == kPackWriterSlots) return -1;
    PackSlot& slot = m_slots[number];
    const std::string listPath = CCf_ResolvePath(path);

    if (!CCf_IsFileExist(path.c_str(), false)) return -1;
    slot.file = new CCAloneFile;
    slot.path = path;
    uint8_t raw[kPackHeaderSize];
    bool ok = slot.file->Open(path, "rb") && slot.file->Read(raw, kPackHeaderSize) == kPackHeaderSize;
    if (ok) {
        slot.header = decodePackHeader(raw);
        const uint64_t fileSize = static_cast<uint64_t>(slot.file->GetSize());
        // The index must start behind the header and end within the file. The sum is done in 64
        // bits because an offset near 4 GiB plus the index size would wrap to a small 32-bit
        // number and pass. The entry cap also bounds the buffer allocated below.
        ok = slot.header.magic == kPackMagic && slot.header.count <= kMaxPackEntries &&
             slot.header.indexOffset >= kPackHeaderSize &&
             uint64_t{slot.header.indexOffset} + uint64_t{slot.header.count} * kPackIndexEntrySize <= fileSize;
        if (!ok && slot.header.count > kMaxPackEntries)
            logError("pack %s holds %u entries, more than %u", path.c_str(), slot.header.count, kMaxPackEntries);
    }
    if (ok) {
        std::vector<uint8_t> bytes(size_t{slot.header.count} * kPackIndexEntrySize);
        ok = slot.file->Seek(slot.header.indexOffset, 0) == slot.header.indexOffset &&
             slot.file->Read(bytes.data(), static_cast<int64_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
        if (ok) {
            slot.index.resize(slot.header.count);
            for (uint32_t i = 0; i < slot.header.count; ++i)
                slot.index[i] = decodePackIndexEntry(bytes.data() + size_t{i} * kPackIndexEntrySize);
        }
    }
    if (!ok) {
        releaseSlot(slot);
        return -1;
    }
    // New data goes where the old index was; the index is written anew at close.
    slot.dataEnd = slot.header.indexOffset;
    m_PackPartnerList[number].Load(listPath + ".txt");
    return number;
}

// Runs its work on the first change only. The copy is opened before the old file is released, so
// on failure the slot still reads from the untouched pack.
bool CXPackWriter::ensureWorkingCopy(PackSlot& slot) {
    if (!slot.workingPath.empty()) return true;
    std::string working = platform::replacementPathFor(slot.path);
    std::error_code error;
    std::filesystem::copy_file(slot.path, working, std::filesystem::copy_options::overwrite_existing, error);
    auto* file = new CCAloneFile;
    // Mode "r+b" allows writing at any offset and keeps the copied contents, which "wb" would
    // empty.
    if (error || !file->Open(working, "r+b")) {
        file->Release();
        platform::discardReplacement(working);
        return false;
    }
    slot.file->Release();
    slot.file = file;
    slot.workingPath = working;
    return true;
}

// The working copy has to come first in the condition, since making it replaces slot.file. A
// failure sticks in writeFailed, so ClosePack refuses to commit even if later writes succeed.
bool CXPackWriter::writeFileFragment(PackSlot& slot, uint64_t offset, const uint8_t* bytes, uint32_t size) {
    if (!ensureWorkingCopy(slot) || slot.file->Seek(static_cast<int64_t>(offset), 0) != static_cast<int64_t>(offset) ||
        slot.file->Write(bytes, size) != size) {
        logError("Error: Cannot write XPackFileFragment");
        slot.writeFailed = true;
        return false;
    }
    return true;
}

bool CXPackWriter::AddElemToPak(const ElemInfo& info, const uint8_t* bytes) {
    // The stored size shares one 32-bit index word with the type bits, so it must fit its mask. Id
    // 0 stands for no entry.
    if (!validSlot(info.nPakIndex) || !bytes || info.uId == 0 || info.uOrgSize == 0 || info.uStoreSize == 0 ||
        info.uStoreSize > kPackStoredSizeMask)
        return false;
    PackSlot& slot = m_slots[info.nPakIndex];
    auto it = std::lower_bound(slot.index.begin(), slot.index.end(), info.uId,
                               [](const PackIndexEntry& e, uint32_t id) { return e.id < id; });
    const bool found = it != slot.index.end() && it->id == info.uId;
    if (!found && slot.index.size() >= kMaxPackEntries) {
        logError("pack %s is full (%u entries)", slot.path.c_str(), kMaxPackEntries);
        return false;
    }
    // Data that fits the current stored size is written over it; anything larger goes to the end
    // and leaves the old bytes unreferenced. With 100 bytes stored, 80 new ones reuse the place
    // and the size becomes 80; a later 90 is then appended, since 80 < 90.
    const bool append = !found || it->storedSize() < info.uStoreSize;
    const uint64_t offset = append ? slot.dataEnd : it->dataOffset;
    // Offsets are 32-bit in the format: the data and the index behind it must stay below 4 GiB.
    if (append && offset + info.uStoreSize + uint64_t{slot.index.size() + 1} * kPackIndexEntrySize > UINT32_MAX) {
        logError("pack %s would exceed 4 GiB", slot.path.c_str());
        return false;
    }
    // The index changes only after the bytes are written, so a failed write leaves it describing
    // the old data.
    if (!writeFileFragment(slot, offset, bytes, info.uStoreSize)) return false;
    // Three cases: a new id, a known id whose data moved to the end (addCount), and a known id
    // overwritten in place.
    if (!found)
        ++g_combinePakDebugInfo.newAddFileCount;
    else if (append)
        ++g_combinePakDebugInfo.addCount;
    else
        ++g_combinePakDebugInfo.replaceCount;

    const auto position = static_cast<uint32_t>(it - slot.index.begin());
    // Inserting at the lower bound keeps the ids sorted. The returned iterator must be used, as
    // the insertion may move the whole vector.
    if (!found) it = slot.index.insert(it, PackIndexEntry{});
    it->id = info.uId;
    it->dataOffset = static_cast<uint32_t>(offset);
    it->originalSize = info.uOrgSize;
    it->sizeAndTag = info.uStoreSize | (info.uType & kPackTypeBitsMask);
    // If the old index began at 1000, a 50-byte element lands there, dataEnd becomes 1050, and
    // that is where ClosePack puts the index.
    if (append) slot.dataEnd = static_cast<uint32_t>(offset + info.uStoreSize);
    slot.dirty = true;
    m_PackPartnerList[info.nPakIndex].Insert(
        {position, info.uId, info.uOrgSize, it->sizeAndTag, info.uTime, info.uExtra, info.szName});
    return true;
}

// Returns true only if the pack was replaced, so closing an unchanged pack gives false. The slot
// is freed whichever way it goes.
bool CXPackWriter::ClosePack(int number) {
    // Only the range is checked, not whether the slot is open: the destructor closes all slots,
    // and for an unused one nothing is written.
    if (number < 0 || number >= kPackWriterSlots) {
        logErrorDebug("wrong pakIndex");
        return false;
    }
    PackSlot& slot = m_slots[number];
    bool written = false;
    if (slot.open() && slot.writeFailed) {
        logError("ERROR: pak %s is left as it was: a write to it failed", slot.path.c_str());
    } else if (slot.open() && slot.dirty && !slot.index.empty()) {
        std::vector<uint8_t> bytes(slot.index.size() * kPackIndexEntrySize);
        for (size_t i = 0; i < slot.index.size(); ++i)
            encodePackIndexEntry(slot.index[i], bytes.data() + i * kPackIndexEntrySize);
        slot.header.count = static_cast<uint32_t>(slot.index.size());
        // The checksum covers the encoded index bytes, not the entry data.
        slot.header.crc = static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
        if (!writeFileFragment(slot, slot.dataEnd, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
            logError("ERROR: pak can not write index list!");
        } else {
            // The header is written last because it points at the index, which must already be in
            // place.
            slot.header.indexOffset = slot.dataEnd;
            slot.header.time = static_cast<uint32_t>(std::time(nullptr));
            uint8_t raw[kPackHeaderSize];
            encodePackHeader(slot.header, raw);
            // The flush pushes out buffered bytes, so a write error that shows up only then still
            // prevents the commit.
            if (!writeFileFragment(slot, 0, raw, kPackHeaderSize) || !slot.file->Flush()) {
                logError("ERROR: pak can not write header!");
            } else {
                // The file is closed before the copy takes the pack's place, and the null keeps
                // releaseSlot from releasing it twice.
                slot.file->Release();
                slot.file = nullptr;
                written = platform::commitReplacement(slot.workingPath, slot.path);
                if (written) slot.workingPath.clear();
            }
        }
    }
    releaseSlot(slot);
    return written;
}

// Null for a bad number or a closed slot. The pointer leads to the live slot, whose contents are
// reset by ClosePack.
const PackSlot* CXPackWriter::GetPackItem(int slot) const { return validSlot(slot) ? &m_slots[slot] : nullptr; }

int CXPackWriter::GetElemCount(int slot) const {
    return validSlot(slot) ? static_cast<int>(m_slots[slot].index.size()) : 0;
}

// Once the pack has been changed, the size compared is that of the working copy. Two 32-bit values
// added in 64 bits cannot overflow.
bool CXPackWriter::ElemInFile(int number, int position) {
    if (!validSlot(number) || position < 0 || static_cast<size_t>(position) >= m_slots[number].index.size())
        return false;
    const PackSlot& slot = m_slots[number];
    const PackIndexEntry& e = slot.index[static_cast<size_t>(position)];
    return int64_t{e.dataOffset} + int64_t{e.storedSize()} <= slot.file->GetSize();
}

int64_t CXPackWriter::GetElemData(int number, int position, uint8_t* buffer, int64_t capacity) {
    if (!buffer || !ElemInFile(number, position)) return 0;
    PackSlot& slot = m_slots[number];
    const PackIndexEntry& e = slot.index[static_cast<size_t>(position)];
    // A short buffer gets only the front of the element: 500 stored bytes with a capacity of 200
    // give 200.
    const int64_t count = std::min<int64_t>(e.storedSize(), capacity);
    if (slot.file->Seek(e.dataOffset, 0) != e.dataOffset) return 0;
    return slot.file->Read(buffer, count);
}

// Visits open slots in ascending order and reports an id only from the lowest slot holding it. The
// count is added to, not reset, and includes the element on which the callback returns false and
// ends the scan.
bool CXPackWriter::ScanAllPack(const std::function<bool(const ElemInfo&)>& callback, int& count,
                               const char* namePrefix) {
    const std::string prefix = namePrefix ? namePrefix : "";
    for (int number = 0; number < kPackWriterSlots; ++number) {
        const PackSlot& slot = m_slots[number];
        if (!slot.open()) continue;
        const auto& names = m_PackPartnerList[number].records();
        for (size_t position = 0; position < slot.index.size(); ++position) {
            const PackIndexEntry& e = slot.index[position];
            if (number != g_combinePakDebugInfo.srcPackIndex)
                logError("ScanAllPack->g_combinePakDebugInfo.srcPackIndex(%d) != info.nPakIndex(%d) elemIndex:%d;count:%d",
                         g_combinePakDebugInfo.srcPackIndex, number, static_cast<int>(position), count);
            // Stops at the first earlier slot that has this id, or at number if none has. With id
            // 7 in slots 0 and 2, slot 0 reports it and slot 2 skips it.
            int earlier = 0;
            while (earlier < number &&
                   !(m_slots[earlier].open() &&
                     std::binary_search(m_slots[earlier].index.begin(), m_slots[earlier].index.end(), e,
                                        [](const PackIndexEntry& a, const PackIndexEntry& b) { return a.id < b.id; })))
                ++earlier;
            if (earlier < number) {
                logError("ScanAllPack->nPrePak < info.nPakIndex! nPrePak:%d;info.nPakIndex:%d;info.uId:%u", earlier,
                         number, e.id);
                continue;
            }
            ElemInfo info;
            // The name record at the same position is tried first; if its id differs, the list is
            // searched by id.
            const PackNameRecord* named = position < names.size() && names[position].id == e.id
                                              ? &names[position]
                                              : m_PackPartnerList[number].findById(e.id);
            if (named) {
                logError("ScanAllPack->m_PackPartnerList found parternInfo! info.uId:%u", e.id);
                if (!prefix.empty() && named->name.compare(0, prefix.size(), prefix) != 0) continue;
                info.szName = named->name;
                info.uTime = named->time;
                info.uExtra = named->extra;
            } else if (!prefix.empty()) {
                // An entry without a name cannot be matched against a prefix, so it is left out.
                logError("ScanAllPack->pFileNamePrefix[0] != 0 pFileNamePrefix[0]:%d", prefix[0]);
                continue;
            }
            info.nPakIndex = number;
            info.nElemIndex = static_cast<int>(position);
            info.uId = e.id;
            info.uOrgSize = e.originalSize;
            info.uStoreSize = e.storedSize();
            info.uType = e.typeBits();
            ++count;
            if (!callback(info)) return false;
        }
    }
    return true;
}

// Reads into locals first, so a failed load keeps the cpak held before. Of records with the same
// id, the first stays.
bool CXPackWriter::UnpackSimpleIndexInfo(const std::string& path) {
    FileHolder file(CCf_OpenFile(path.c_str(), "rb"));
    if (!file) {
        logError("UnpackSimpleIndexInfo can not find file: %s ", path.c_str());
        return false;
    }
    CpakHeader header;
    std::vector<CpakRecord> records;
    const CpakReadResult result = readCpakRecords(file.file, header, records);
    if (result == CpakReadResult::BadHeader) logError("ERROR: CCf_LoadIndexVerifyFile error, file format error");
    if (result != CpakReadResult::Ok) return false;
    m_cpak.path = path;
    m_cpak.header = header;
    m_cpak.records.clear();
    for (CpakRecord& r : records) m_cpak.records.emplace(r.id, std::move(r));
    return true;
}

// Merging ids 1, 2, 3 with 3, 4 gives four records, with our own 3 kept. The count shares a header
// word with the tag, so it must fit its mask.
bool CXPackWriter::CombineSimpleIndex(const CXPackWriter& source) {
    for (const auto& [id, record] : source.m_cpak.records) m_cpak.records.emplace(id, record);  // ours win
    const auto count = static_cast<uint32_t>(m_cpak.records.size());
    if (count > kCpakCountMask) return false;
    m_cpak.header.countAndTag = (m_cpak.header.countAndTag & kCpakTagMask) | count;
    m_cpak.header.originalSize = count * kCpakRecordSize;
    return true;
}

// Replaces the file that UnpackSimpleIndexInfo loaded. The map yields the records in ascending id
// order, and they are compressed before the header is encoded because it carries the stored size.
bool CXPackWriter::WriteSimpleIndex(uint32_t tag) {
    std::vector<uint8_t> block;
    block.reserve(m_cpak.records.size() * kCpakRecordSize);
    for (const auto& [id, record] : m_cpak.records) appendCpakRecord(record, block);
    std::vector<uint8_t> stored;
    if (!CCf_CompressCpak(block.data(), block.size(), tag, stored)) return false;
    m_cpak.header.countAndTag = tag | (m_cpak.header.countAndTag & kCpakCountMask);
    m_cpak.header.storedSize = static_cast<uint32_t>(stored.size());
    std::vector<uint8_t> bytes(kCpakHeaderSize);
    encodeCpakHeader(m_cpak.header, bytes.data());
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    return platform::writeReplacement(m_cpak.path, bytes);
}

}  // namespace engine
