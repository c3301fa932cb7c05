#include "engine/image/ImageInflate.h"

#include <zlib.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/image/ByteView.h"
#include "engine/image/Image.h"

namespace engine {

namespace {

constexpr size_t kCczHeaderSize = 16;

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
    out.resize(length);
    uLongf outLen = length;
    if (uncompress(out.data(), &outLen, view.data() + kCczHeaderSize,
                   static_cast<uLong>(view.size() - kCczHeaderSize)) != Z_OK ||
        outLen != length) {
        out.clear();
        logResFormatError(resource.c_str(), kResParsing, "CCZ data does not inflate to %u bytes", length);
        return false;
    }
    return true;
}

bool inflateGzip(const ByteView& view, std::vector<uint8_t>& out, const std::string& resource) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(view.data());
    stream.avail_in = static_cast<uInt>(view.size());
    int status = Z_OK;
    out.resize(view.size() * 2 + 1024);
    while (status == Z_OK) {
        if (stream.total_out == out.size()) {
            if (out.size() >= Image::kMaxDataBytes) break;
            out.resize(std::min<size_t>(out.size() * 2, Image::kMaxDataBytes));
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        out.clear();
        logResFormatError(resource.c_str(), kResParsing, "gzip data is corrupt or too large");
        return false;
    }
    out.resize(produced);
    return true;
}

}  // namespace

bool inflateImageContainer(const uint8_t* data, size_t dataLen, std::vector<uint8_t>& out,
                           const std::string& resource) {
    out.clear();
    const ByteView view(data, dataLen);
    if (view.matches(0, "CCZ!")) return inflateCcz(view, out, resource);
    if (dataLen > 2 && data[0] == 0x1F && data[1] == 0x8B) return inflateGzip(view, out, resource);
    return true;
}

}  // namespace engine
