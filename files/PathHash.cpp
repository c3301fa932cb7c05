/*
 * Computes the resource hash by feeding characters one at a time through HashState and XORing the
 * result with kEmptyPathHash. Paths are normalised on the way in, raw bytes are not. The
 * arithmetic has to stay bit-exact, because stored names are derived from it.
 */
#include "files/PathHash.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "files/FileMistake.h"
#include "files/Paths.h"

namespace engine {
namespace {

struct HashState {
    uint32_t h = 0;
    uint32_t k = 1;
    void step(char c) {
        // The character is sign-extended, so bytes from 0x80 up count as negative, and the sum
        // wraps to 32 bits. With 'a' as the first character, t is 97 and h becomes -1649 modulo
        // 2^32, which is 4294965647.
        uint32_t t = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)) * static_cast<int64_t>(k)) + h;
        if (t >= 0x8000000Bu) t -= 0x8000000Bu;
        h = t * static_cast<uint32_t>(-17);
        ++k;
    }
};

}  // namespace

uint32_t HashResPath(std::string_view path) {
    if (path.size() >= kMaxPath) {
        logError("hash path:%s exceed MAX_PATH", shownName(path).c_str());
        path = path.substr(0, kMaxPath - 1);
    }
    if (path.size() >= 2 && path[0] == '.' && (path[1] == '/' || path[1] == '\\')) path.remove_prefix(2);
    if (path.empty()) return kEmptyPathHash;

    HashState state;
    bool afterSeparator = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '/') c = '\\';
        if (c == '\\') {
            // A skipped separator does not reach step, so the position factor k stands still too.
            if (i == 0 || afterSeparator) continue;
            afterSeparator = true;
        } else {
            afterSeparator = false;
        }
        state.step(c);
    }
    return state.h ^ kEmptyPathHash;
}

uint32_t HashResBytes(const void* bytes, std::size_t count) {
    HashState state;
    const char* p = static_cast<const char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) state.step(p[i]);
    return state.h ^ kEmptyPathHash;
}

std::string hashedLooseFileName(uint32_t hash) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", hash);
    std::string text(digits);
    std::string head = text.substr(0, 3);
    std::string rest = text.size() > 3 ? text.substr(3) : std::string();
    return head + "/" + rest + ".zqe";
}

}  // namespace engine
