#pragma once
// MD5 digest (RFC 1321). Taking the digest leaves the running computation as it was, so
// further updates continue the same message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class MD5 {
public:
    using Digest = std::array<uint8_t, 16>;

    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    void update(const void* bytes, size_t length);
    // The digest of everything fed so far.
    const Digest& digest();
    // The digest as 32 lowercase hexadecimal characters.
    std::string hexdigest();

private:
    void* context_;  // EVP_MD_CTX
    Digest digest_{};
    bool finalized_ = false;
};

// Forms for callers that hold the object by pointer; a null object is ignored by MD5Release.
MD5* MD5Create();
void MD5Update(MD5* md5, const void* bytes, size_t length);
const MD5::Digest& MD5Digest(MD5* md5);
std::string MD5HexDigest(MD5* md5);
void MD5Release(MD5* md5);

}  // namespace engine
