#include "files/pack/PackCombine.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "files/Paths.h"
#include "files/pack/PackWriter.h"

namespace engine {
namespace {

std::unique_ptr<CXPackWriter> g_destWriter;

bool tooLong(const char* path) { return !path || std::strlen(path) >= kMaxPath; }

void logCombineDebugInfo() {
    const CombinePakDebugInfo& d = g_combinePakDebugInfo;
    logError("CombinePakDebugInfo-> destPak:%s, srcPak:%s\n desPackIndex(%d); srcPackIndex(%d); destCount(%d); "
             "srcCount(%d); replaceCount(%d); addCount(%d); srcDataOffset(%u); destDataOffset(%u); "
             "srcIndexTableOffset(%u); destIndexTableOffset(%u); newAddFileCount(%u)",
             d.destPak.c_str(), d.srcPak.c_str(), d.desPackIndex, d.srcPackIndex, d.destCount, d.srcCount,
             d.replaceCount, d.addCount, d.srcDataOffset, d.destDataOffset, d.srcIndexTableOffset,
             d.destIndexTableOffset, d.newAddFileCount);
}

}  // namespace

bool CCf_BeginCombinePak() {
    g_destWriter = std::make_unique<CXPackWriter>();
    return true;
}

void CCf_EndCombinePak() { g_destWriter.reset(); }

int CCf_CombinePak(const char* dest, const char* add) {
    if (tooLong(dest) || tooLong(add) || !g_destWriter) return 0;
    g_combinePakDebugInfo = CombinePakDebugInfo{};
    CombinePakDebugInfo& d = g_combinePakDebugInfo;
    d.destPak = dest;
    d.srcPak = add;

    auto source = std::make_unique<CXPackWriter>();
    d.srcPackIndex = source->OpenPack(add);
    if (d.srcPackIndex < 0) return 0;
    const PackSlot* src = source->GetPackItem(d.srcPackIndex);
    d.srcCount = static_cast<int>(src->index.size());
    d.srcDataOffset = src->header.dataStart;
    d.srcIndexTableOffset = src->header.indexOffset;

    d.desPackIndex = g_destWriter->OpenPack(dest);
    if (d.desPackIndex < 0) {
        logError("ERROR : Open package [%s] failed!", dest);
        return 0;
    }
    const PackSlot* dst = g_destWriter->GetPackItem(d.desPackIndex);
    d.destCount = static_cast<int>(dst->index.size());
    d.destDataOffset = dst->header.dataStart;
    d.destIndexTableOffset = dst->header.indexOffset;

    const int destSlot = d.desPackIndex;
    auto combine = [&](const ElemInfo& elem) {
        // A bogus index entry must not size a buffer: check the range before allocating.
        if (!source->ElemInFile(elem.nPakIndex, elem.nElemIndex)) {
            logError("CombinPackCallback->elem [%s] (index %d) lies outside its pack!", elem.szName.c_str(),
                     elem.nElemIndex);
            return false;
        }
        std::vector<uint8_t> bytes;
        try {
            bytes.resize(elem.uStoreSize);
        } catch (const std::bad_alloc&) {
            logError("ERROR : Failed to alloc buffer for elem [%s] of size %d!", elem.szName.c_str(),
                     static_cast<int>(elem.uStoreSize));
            return false;
        }
        const int64_t size = source->GetElemData(elem.nPakIndex, elem.nElemIndex, bytes.data(), elem.uStoreSize);
        if (size != elem.uStoreSize) {
            logError("CombinPackCallback->size(%u) != ElemInfo.uStoreSize(%u)! ElemInfo.nElemIndex:%d",
                     static_cast<unsigned>(size), elem.uStoreSize, elem.nElemIndex);
            return false;
        }
        if (elem.nPakIndex != 0 || destSlot != 0)
            logError("CombinPackCallback->exception:ElemInfo.nPakIndex(%d); g_nPackIndex(%d)!", elem.nPakIndex,
                     destSlot);
        ElemInfo target = elem;
        target.nPakIndex = destSlot;
        if (!g_destWriter->AddElemToPak(target, bytes.data())) {
            logError("CombinPackCallback->AddElemToPak failed!");
            return false;
        }
        return true;
    };
    int scanned = 0;
    const bool complete = source->ScanAllPack(combine, scanned, "");
    const int added = static_cast<int>(d.newAddFileCount);
    if (complete) {
        log("SUCCESS : %d elems from [%s] have been added to [%s]", added, add, dest);
        if (added == 0) {
            if (d.srcCount == d.destCount && d.srcDataOffset == d.destDataOffset &&
                d.srcIndexTableOffset == d.destIndexTableOffset && d.replaceCount == scanned)
                log("Two pak is same, element count:%d, size:%u", d.destCount, d.destIndexTableOffset);
            else
                logCombineDebugInfo();
        }
    } else {
        logError("ERROR : combin [%s] to [%s] has been interrupt!", add, dest);
    }
    source.reset();
    // Entries taken before a stop in the source stay; after a failed write the pack stays as it was.
    const bool written = g_destWriter->ClosePack(destSlot);
    return complete && written ? 1 : 0;
}

int CCf_CombineCpak(const char* dest, const char* src) {
    if (tooLong(dest) || tooLong(src)) return 0;
    CXPackWriter source, destination;
    if (!source.UnpackSimpleIndexInfo(src)) {
        std::printf("ERROR : Open CPak source file: [%s] failed!\n", src);
        return 0;
    }
    if (!destination.UnpackSimpleIndexInfo(dest)) {
        std::printf("ERROR : Open CPak destination file: [%s] failed!\n", dest);
        return 0;
    }
    const bool ok = destination.CombineSimpleIndex(source) && destination.WriteSimpleIndex(destination.cpakTag());
    if (ok)
        std::printf("SUCCESS : combin [%s] to [%s].\n", src, dest);
    else
        std::printf("ERROR : combin [%s] to [%s] has been interrupt!\n", src, dest);
    return ok ? 1 : 0;
}

}  // namespace engine
