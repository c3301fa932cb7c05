/*
 * Reads and writes the parts of a cpak file: the fixed header, the compressed block behind it and
 * the records inside that block. Reading runs from readCpakRecords through readCpak, which checks
 * the header and the file length, to CCf_DecompressCpak and last to decodeCpakRecords. For
 * writing, records are appended to a plain block, which is then compressed; the tag that comes
 * back from the compression is the one that describes the stored bytes.
 */
#include "files/cpak/Cpak.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/base/Log.h"
#include "files/File.h"
#include "files/codec/Brotli.h"
#include "files/codec/DecodeData.h"
#include "files/codec/Nrv2b.h"
#include "files/codec/Xor.h"
#include "files/pack/PackFormat.h"

namespace engine {

CpakHeader decodeCpakHeader(const uint8_t* p) {
    return {loadU32(p), loadU32(p + 4), loadU32(p + 8), loadU32(p + 12), loadU32(p + 16)};
}

void encodeCpakHeader(const CpakHeader& h, uint8_t* p) {
    storeU32(p, h.magic);
    storeU32(p + 4, h.countAndTag);
    storeU32(p + 8, h.storedSize);
    storeU32(p + 12, h.originalSize);
    storeU32(p + 16, h.fileId);
}

bool decodeCpakRecords(const std::vector<uint8_t>& block, uint32_t count, std::vector<CpakRecord>& records) {
    // The product is taken in 64 bits because a count can reach 0x07FFFFFF, and that many 264-byte
    // records would overflow 32 bits. A block longer than its count needs is accepted and the rest
    // is ignored.
    if (uint64_t{count} * kCpakRecordSize > block.size()) return false;
    records.clear();
    records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = block.data() + size_t{i} * kCpakRecordSize;
        const char* name = reinterpret_cast<const char*>(p + 8);
        // The length is bounded by the field, since a name that fills all 256 bytes has no
        // terminator.
        records.push_back({loadU32(p), loadU32(p + 4), std::string(name, strnlen(name, kCpakNameSize))});
    }
    return true;
}

void appendCpakRecord(const CpakRecord& record, std::vector<uint8_t>& block) {
    size_t at = block.size();
    block.resize(at + kCpakRecordSize, 0);
    storeU32(block.data() + at, record.id);
    storeU32(block.data() + at + 4, record.size);
    // At most 255 bytes are copied into the zero-filled record, so a longer name is cut and still
    // ends in a zero byte.
    std::memcpy(block.data() + at + 8, record.name.data(), std::min<size_t>(record.name.size(), kCpakNameSize - 1));
}

bool CCf_CompressCpak(const uint8_t* data, std::size_t size, uint32_t& tag, std::vector<uint8_t>& stored) {
    stored.clear();
    if (size == 0 || !data) return false;
    if (tag == kCpakTagNrv2b) {
        // NRV2B is kept only when it does not grow the block. A block over the limit, a library
        // failure or a larger result all fall through to XOR, and the resize below discards
        // whatever the attempt left in the buffer.
        if (size <= kCpakNrv2bLimit && nrv2bCompress(data, size, stored) && stored.size() <= size) return true;
        stored.resize(size);
        xorByOffsetInto(data, stored.data(), size);
        tag = kCpakTagXor;
        return true;
    }
    if (tag == kCpakTagXorBrotli) {
        // Room for a fifth more than the input plus 128 KiB: 1000 bytes get 1200 + 131072 =
        // 132272. The buffer is cut to the real size after compression.
        stored.resize(size * 12 / 10 + 0x20000);
        size_t outSize = 0;
        if (!BrotliCompressBuffer(data, size, stored.data(), stored.size(), outSize, 5)) {
            stored.clear();
            return false;
        }
        stored.resize(outSize);
        xorByOffset(stored.data(), stored.size());
        return true;
    }
    return false;
}

// Besides being the bound, originalSize is a result: an NRV2B block may decode to fewer bytes and
// lowers it. XOR and Brotli must match it exactly.
bool CCf_DecompressCpak(uint8_t* data, std::size_t storedSize, uint32_t& originalSize, uint32_t tag,
                        std::vector<uint8_t>& block) {
    block.clear();
    if (!data || tag < kCpakTagXor || originalSize > kMaxDecodedSize) {
        logError("ERROR: CCf_DecompressCpak, malloc memory error or unknow compress type!");
        return false;
    }
    if (storedSize == 0) {
        logError("ERROR: CCf_DecompressCpak, storeSize is zero!");
        return false;
    }
    // XOR keeps the size: a header that says otherwise costs no buffer.
    if (tag == kCpakTagXor && storedSize != originalSize) return false;
    // The header's size is only a bound: the output is not zeroed ahead, so memory is spent
    // only on what the block really decodes to.
    std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[originalSize]);
    if (!output) return false;
    // Stays false for a tag that passed the range test above but names no single codec, such as
    // 0x30000000, so such a block fails without output.
    bool ok = false;
    if (tag == kCpakTagXor) {
        ok = true;
        xorByOffsetInto(data, output.get(), storedSize);
    } else if (tag == kCpakTagNrv2b) {
        size_t count = originalSize;
        ok = nrv2bDecompress(data, storedSize, output.get(), count);
        if (ok) originalSize = static_cast<uint32_t>(count);
    } else if (tag == kCpakTagXorBrotli) {
        // This is the branch that changes the caller's buffer: the XOR is undone in place, so the
        // same buffer cannot be decoded a second time.
        xorByOffset(data, storedSize);
        ok = BrotliDecompressBuffer(data, storedSize, output.get(), originalSize);
    }
    if (ok) block.assign(output.get(), output.get() + originalSize);
    return ok;
}

CpakReadResult readCpak(ICCFile* file, CpakHeader& header, std::vector<uint8_t>& block) {
    uint8_t raw[kCpakHeaderSize];
    if (file->Seek(0, 0) != 0 || file->Read(raw, kCpakHeaderSize) != kCpakHeaderSize) return CpakReadResult::BadHeader;
    header = decodeCpakHeader(raw);
    if (header.magic != kPackMagic) return CpakReadResult::BadHeader;
    // Compared with the real file length before the buffer is allocated, so a header cannot ask
    // for more memory than the file has bytes.
    if (int64_t{header.storedSize} > file->GetSize() - kCpakHeaderSize) return CpakReadResult::ShortBlock;
    std::vector<uint8_t> stored(header.storedSize);
    if (file->Seek(kCpakHeaderSize, 0) != kCpakHeaderSize ||
        file->Read(stored.data(), header.storedSize) != int64_t{header.storedSize})
        return CpakReadResult::ShortBlock;
    // A copy is passed on, so the header keeps the size written in the file even when the block
    // decodes to less. The size of the block is the one to rely on.
    uint32_t originalSize = header.originalSize;
    if (!CCf_DecompressCpak(stored.data(), stored.size(), originalSize, header.tag(), block))
        return CpakReadResult::BadBlock;
    return CpakReadResult::Ok;
}

CpakReadResult readCpakRecords(ICCFile* file, CpakHeader& header, std::vector<CpakRecord>& records) {
    std::vector<uint8_t> block;
    CpakReadResult result = readCpak(file, header, block);
    if (result == CpakReadResult::Ok && !decodeCpakRecords(block, header.count(), records))
        result = CpakReadResult::BadHeader;
    return result;
}

}  // namespace engine
