/*
 * Computes MD5 through an OpenSSL digest context that lives as long as the object. Updates feed
 * that context, while reading the digest finishes a temporary copy and caches the result until the
 * next update.
 */
#include "utils/Md5.h"

#include <new>
#include <openssl/evp.h>

namespace engine {

namespace {
EVP_MD_CTX* ctx(void* context) { return static_cast<EVP_MD_CTX*>(context); }
}  // namespace

MD5::MD5() : context_(EVP_MD_CTX_new()) {
    if (context_) EVP_DigestInit_ex(ctx(context_), EVP_md5(), nullptr);
}

MD5::~MD5() { EVP_MD_CTX_free(ctx(context_)); }

void MD5::update(const void* bytes, size_t length) {
    // Drops the cached digest, so the next request computes it again.
    finalized_ = false;
    if (context_ && length > 0) EVP_DigestUpdate(ctx(context_), bytes, length);
}

// Answers a reference to the member array: a digest taken after further updates overwrites what an
// earlier caller still refers to.
const MD5::Digest& MD5::digest() {
    if (finalized_) return digest_;
    // Finish a copy so that the running state goes on unchanged.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned int length = 0;
    if (copy && EVP_MD_CTX_copy_ex(copy, ctx(context_)) == 1) EVP_DigestFinal_ex(copy, digest_.data(), &length);
    EVP_MD_CTX_free(copy);
    finalized_ = true;
    return digest_;
}

std::string MD5::hexdigest() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : digest()) {
        // High half first: byte 0x0A is written as "0a".
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0xF]);
    }
    return text;
}

MD5* MD5Create() { return new (std::nothrow) MD5(); }
void MD5Update(MD5* md5, const void* bytes, size_t length) { md5->update(bytes, length); }
const MD5::Digest& MD5Digest(MD5* md5) { return md5->digest(); }
std::string MD5HexDigest(MD5* md5) { return md5->hexdigest(); }
void MD5Release(MD5* md5) { delete md5; }

}  // namespace engine
