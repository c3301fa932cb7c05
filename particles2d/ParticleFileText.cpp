/*
 * Turns the texts of a particle file into values: flag bits, node names, folders, texture paths
 * and image bytes. The functions share no state and can be called in any order.
 * particleTextureName expects its directory as particleFileDirectory returns it, with the closing
 * slash, since it joins the two without adding one.
 */
#include "particles2d/ParticleFileText.h"

#include <cmath>
#include <cstdlib>
#include <zlib.h>

#include "engine/kit/Base64.h"

namespace engine {

std::int32_t parseSynchronousColorsFlag(const std::string& text) {
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return 0;
    const std::string inner = text.substr(open + 1, close - open - 1);
    // The first '{' and the first '}' were taken, so "{{1,1,1}" leaves a brace inside and gives 0.
    if (inner.find('{') != std::string::npos) return 0;
    bool parts[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = inner.find(',', start);
        // The first two parts must end at a comma and the third must not, so "{1,1}" and
        // "{1,1,1,1}" both give 0.
        if ((i < 2) != (comma != std::string::npos)) return 0;
        const std::string part = inner.substr(start, (i < 2 ? comma : inner.size()) - start);
        if (part.empty()) return 0;
        // Truncated toward zero: only its being zero matters.
        const double value = std::strtod(part.c_str(), nullptr);
        // "0.9" counts as zero and "-1.5" does not; text that is no number reads as 0.
        parts[i] = std::fabs(value) >= 1.0;
        start = comma + 1;
    }
    // "{1,0,1}" gives 4 + 1 = 5.
    return (parts[0] ? 4 : 0) | (parts[1] ? 2 : 0) | (parts[2] ? 1 : 0);
}

std::string particleNodeName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (slash == std::string::npos || dot == std::string::npos) return path;
    if (dot < slash) return path.substr(slash + 1);
    // "fx/fire.v2.plist" gives "fire.v2".
    return path.substr(slash + 1, dot - slash - 1);
}

std::string particleFileDirectory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string particleTextureName(const std::string& name, const std::string& directory) {
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // A foreign folder is replaced, not nested: "old/star.png" with "fx/" becomes
        // "fx/star.png".
        if (!directory.empty() && name.substr(0, slash + 1) != directory) return directory + name.substr(slash + 1);
        return name;
    }
    // An empty name stays empty, so the folder alone is never returned as a texture.
    if (!directory.empty() && !name.empty()) return directory + name;
    return name;
}

bool inflateInlineImage(const std::string& base64, std::vector<std::uint8_t>& out, std::size_t cap) {
    out.clear();
    std::vector<std::uint8_t> packed;
    if (!decodeBase64(base64, packed) || packed.empty()) return false;
    z_stream stream{};
    // 32 + 15: zlib or gzip headers, found from the stream itself.
    if (inflateInit2(&stream, 32 + 15) != Z_OK) return false;
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    std::uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const std::size_t produced = sizeof chunk - stream.avail_out;
        // Tested before the chunk is appended, so out never grows past the cap.
        if (out.size() + produced > cap) {
            status = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            status = Z_DATA_ERROR;  // truncated: no more input and no end of stream
            break;
        }
    }
    inflateEnd(&stream);
    // Drops the part inflated before a failure.
    if (status != Z_STREAM_END) out.clear();
    return status == Z_STREAM_END;
}

}  // namespace engine
