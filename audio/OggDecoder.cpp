/*
 * Decodes a complete Ogg Vorbis stream from memory by giving libvorbisfile four callbacks that act
 * on a MemoryReader as if it were a file. decode() collects the output as separate pieces and
 * keeps their total size, along with the format an upload needs. joinPcmPieces() later copies them
 * into one contiguous block. Splitting the work this way avoids regrowing a large buffer while the
 * length is unknown.
 */
#include "audio/OggDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <vorbis/vorbisfile.h>

#include "engine/base/Log.h"
#include "platform/ByteCopy.h"

namespace sound {

int joinPcmPieces(PcmBlock& block) {
    // Pieces of 4096, 4096 and 1000 bytes give a total of 9192 and land at offsets 0, 4096 and
    // 8192. On failure the pieces are kept. A second call after success finds the size right and
    // no pieces, so it changes nothing.
    if (block.joined.size() != block.totalSize) {
        try {
            block.joined.resize(block.totalSize);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    std::size_t offset = 0;
    for (const std::vector<std::uint8_t>& piece : block.pieces) {
        // Capped at the space left, so pieces longer than totalSize cannot write past the block.
        const std::size_t count = std::min(piece.size(), block.joined.size() - offset);
        engine::copyBytes(block.joined.data() + offset, piece.data(), count);
        offset += count;
    }
    block.pieces.clear();
    return 0;
}

namespace {

std::size_t readItems(void* out, std::size_t itemSize, std::size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (itemSize == 0 || reader->position < 0 || std::size_t(reader->position) > reader->length) return 0;
    const std::size_t remaining = reader->length - std::size_t(reader->position);
    if (remaining < itemSize) return 0;
    // Counts whole items, as fread does: with 10 bytes left and items of 4, a request for 5 copies
    // 8 bytes and returns 2.
    const std::size_t items = std::min(remaining / itemSize, count);
    std::memcpy(out, reader->bytes + reader->position, items * itemSize);
    reader->position += static_cast<std::int64_t>(items * itemSize);
    return items;
}

int seek(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    std::int64_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = reader->position; break;
        case SEEK_END: base = static_cast<std::int64_t>(reader->length); break;
        default: return -1;
    }
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset)) return -1;
    const std::int64_t target = base + offset;
    // The position may equal the length, which is the end of the data. A refused seek leaves it
    // unchanged.
    if (target < 0 || std::uint64_t(target) > reader->length) return -1;
    reader->position = target;
    return 0;
}

// Only forgets the bytes and frees nothing. ov_clear() calls this, so a reader is empty after a
// successful decode and can't be used again.
int close(void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    reader->bytes = nullptr;
    reader->length = 0;
    reader->position = 0;
    return 0;
}

long tell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->position); }

// A stream whose reads keep failing without advancing ends after this many failures in a row.
constexpr int kMaxFailuresInARow = 32;

}  // namespace

int OggAnalyzer::decode(MemoryReader& reader, PcmBlock& block) {
    OggVorbis_File file;
    const ov_callbacks callbacks = {readItems, seek, close, tell};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        engine::logError("OggAnalyzer::decode, data_open_callbacks");
        return kOpenFailed;
    }
    if (const vorbis_info* info = ov_info(&file, -1)) {
        block.channels = static_cast<std::uint8_t>(std::min(info->channels, 255));
        block.sampleRate = static_cast<std::uint32_t>(std::max<long>(info->rate, 0));
    }
    // Must match the ov_read() arguments below: little-endian, 2 bytes per sample, signed.
    block.bitsPerSample = 16;
    char buffer[4096];
    int section = 0;
    int failures = 0;
    for (;;) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        // A negative result is a gap or damaged data, not the end, so reading goes on and the
        // sound decoded so far is kept.
        if (got < 0) {
            if (++failures >= kMaxFailuresInARow) break;
            continue;
        }
        failures = 0;
        // Stops before the 32-bit total would wrap. What was decoded until then is still returned
        // as a success.
        if (block.totalSize > std::numeric_limits<std::uint32_t>::max() - std::uint32_t(got)) break;
        block.pieces.emplace_back(buffer, buffer + got);
        block.totalSize += static_cast<std::uint32_t>(got);
    }
    ov_clear(&file);
    return 0;
}

int OggAnalyzer::decode(const std::uint8_t* bytes, std::size_t length, PcmBlock& block) {
    MemoryReader reader{length, bytes, 0};
    return decode(reader, block);
}

}  // namespace sound
