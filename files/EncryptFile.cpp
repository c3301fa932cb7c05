/*
 * Decodes a whole encrypted loose file into memory on Open, then serves reads and seeks from that
 * copy. The file on disk is needed only during Open, through a temporary CCAloneFile.
 */
#include "files/EncryptFile.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "files/AloneFile.h"
#include "files/codec/DecodeData.h"

namespace engine {
namespace {

uint32_t readU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // little-endian host
}

}  // namespace

CCEncryptFile::~CCEncryptFile() { Close(); }

int CCEncryptFile::Open(const std::string& path) {
    Close();
    auto* plain = new CCAloneFile;
    // Releases the plain file on every return path. data points into its buffer, so it has to live
    // until decoding is done.
    struct Releaser {
        CCAloneFile* f;
        ~Releaser() { f->Release(); }
    } releaser{plain};
    if (!plain->Open(path, "rb")) return -1;
    const int64_t fileSize = plain->GetSize();
    const uint8_t* data = plain->GetBuffer(false);
    // The size is tested before the bytes are indexed. A file that is missing, empty or
    // differently marked gives -1; past this point failures give 0.
    if (!data || fileSize < 3 || data[0] != 'Z' || data[1] != 'Q' || data[2] != 0) return -1;
    if (fileSize < 4) {
        logErrorDebug("ERROR: can not read compressed mode:'%s'.", path.c_str());
        return 0;
    }
    if (fileSize < 8) {
        logErrorDebug("ERROR: can not read orignalSize:'%s'.", path.c_str());
        return 0;
    }
    if (fileSize < kEncryptHeaderSize) {
        logErrorDebug("ERROR: can not read compressedSize:'%s'.", path.c_str());
        return 0;
    }
    const int mode = data[3];
    const uint64_t originalSize = readU32(data + 4);
    const uint64_t storedSize = readU32(data + 8);
    // The header is not trusted: the payload must lie inside the file and the output stay bounded.
    if (storedSize > static_cast<uint64_t>(fileSize - kEncryptHeaderSize) || originalSize > kMaxDecodedSize ||
        !decodedSizePossible(mode, storedSize, originalSize))
        return 0;

    // The extra byte holds the closing zero and keeps the request above zero bytes when
    // originalSize is 0.
    auto* content = static_cast<uint8_t*>(std::malloc(originalSize + 1));
    if (!content) return 0;
    // Goes in as the room available and is read back as the content length, so it must not grow
    // past originalSize or the zero below lands outside the buffer.
    std::size_t count = originalSize;
    if (!CCf_DecodeData(data + kEncryptHeaderSize, storedSize, content, count, mode)) {
        std::free(content);
        return 0;
    }
    content[count] = 0;
    m_content = content;
    m_size = static_cast<int64_t>(count);
    m_position = 0;
    return 1;
}

int64_t CCEncryptFile::Read(void* buffer, int64_t n) { return readFromMemory(m_content, m_size, m_position, buffer, n); }

// Out-of-range targets are clamped and a bad origin changes nothing, so unlike CCAloneFile this
// never answers -1.
int64_t CCEncryptFile::Seek(int64_t offset, int origin) {
    m_position = clampedSeek(m_position, m_size, offset, origin);
    return m_position;
}

void CCEncryptFile::Close() {
    // Must come before ResetMembers, which drops the pointer without freeing it.
    std::free(m_content);
    ResetMembers();
}

void CCEncryptFile::ResetMembers() {
    m_content = nullptr;
    m_size = 0;
    m_position = 0;
}

}  // namespace engine
