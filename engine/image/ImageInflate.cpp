/*
 * Unwraps compressed image files in memory. The first bytes choose the wrapper, the CCZ or gzip
 * function sets the zlib mode and a size limit, and both share one loop that inflates into a
 * growing vector. Failures are logged with the resource's name by the wrapper functions, not by
 * the loop.
 */
#include "engine/image/ImageInflate.h"

#include <zlib.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/image/ByteView.h"
#include "engine/image/Image.h"

namespace engine {

namespace {

constexpr size_t kCczHeaderSize = 16;

// Inflates the stream at view[offset...] into out, growing it as output arrives: a header's
// size never sizes the buffer by itself. True when the stream ended within `limit` bytes.
bool inflateGrowing(const ByteView& view, size_t offset, int windowBits, size_t limit, std::vector<uint8_t>& out) {
    // Zeroed, which selects zlib's default allocators.
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(view.data() + offset);
    stream.avail_in = static_cast<uInt>(view.size() - offset);
    // The first guess is four times the input plus 1024, capped by the limit: 100 compressed bytes
    // start with a 1424-byte buffer.
    out.resize(std::min<size_t>(limit, (view.size() - offset) * 4 + 1024));
    int status = Z_OK;
    // Truncated input ends the loop too: once no progress is possible, inflate returns Z_BUF_ERROR
    // instead of Z_OK.
    while (status == Z_OK) {
        if (stream.total_out == out.size()) {
            if (out.size() >= limit) break;
            out.resize(std::min<size_t>(out.size() * 2, limit));
        }
        // Recomputed on each pass, because a resize may have moved the buffer.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Trims the spare room on success and empties the vector on failure.
    out.resize(status == Z_STREAM_END ? produced : 0);
    return status == Z_STREAM_END;
}

// CCZ header: "CCZ!", compression type (BE u16, 0 = zlib), version (BE u16),
// reserved (u32), uncompressed length (BE u32), then the zlib stream.
bool inflateCcz(const ByteView& view, std::vector<uint8_t>& out, const std::string& resource) {
    if (!view.has(0, kCczHeaderSize)) {
        logResFormatError(resource.c_str(), kResParsing, "CCZ header is truncated");
        return false;
    }
    const unsigned type = view.u16be(4), version = view.u16be(6);
    const uint32_t length = view.u32be(12);
    if (type != 0 || version > 2 || length == 0 || length > Image::kMaxDataBytes) {
        logResFormatError(resource.c_str(), kResParsing,
                          "CCZ header not supported: type %u version %u length %u", type, version, length);
        return false;
    }
    // The declared length is also the limit, so a longer stream fails inside the loop and a
    // shorter one fails the size comparison. 15 selects a zlib header with a window of up to 32
    // KB.
    if (!inflateGrowing(view, kCczHeaderSize, 15, length, out) || out.size() != length) {
        out.clear();
        logResFormatError(resource.c_str(), kResParsing, "CCZ data does not inflate to %u bytes", length);
        return false;
    }
    return true;
}

bool inflateGzip(const ByteView& view, std::vector<uint8_t>& out, const std::string& resource) {
    // Adding 16 makes zlib expect a gzip header and trailer. No length is known up front, so the
    // general data limit applies.
    if (!inflateGrowing(view, 0, 15 + 16, Image::kMaxDataBytes, out)) {
        logResFormatError(resource.c_str(), kResParsing, "gzip data is corrupt or too large");
        return false;
    }
    return true;
}

}  // namespace

bool inflateImageContainer(const uint8_t* data, size_t dataLen, std::vector<uint8_t>& out,
                           const std::string& resource) {
    out.clear();
    const ByteView view(data, dataLen);
    if (view.matches(0, "CCZ!")) return inflateCcz(view, out, resource);
    if (dataLen > 2 && data[0] == 0x1F && data[1] == 0x8B) return inflateGzip(view, out, resource);
    // Success with an empty out tells the caller to go on with the original data.
    return true;
}

}  // namespace engine
