/*
 * Loads PEM keys into OpenSSL key objects and runs chunked encryption, decryption and SHA-1
 * signatures with them. The four encrypt and decrypt methods differ only in a constant descriptor
 * handed to one shared loop, which picks the key, the chunk size and the OpenSSL calls from it. A
 * key must be loaded before the operations that use it. Loading again replaces the key, even when
 * the new text is refused.
 */
#include "utils/RsaCrypto.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "engine/base/Log.h"

namespace ZQExtends {

namespace {

// PKCS#1 v1.5 padding takes at least 11 bytes of each block: two header bytes, eight or more
// filler bytes and a zero separator.
constexpr size_t kPkcs1Overhead = 11;

EVP_PKEY* key(void* k) { return static_cast<EVP_PKEY*>(k); }

// One deleter with an overload per OpenSSL type lets the same smart pointer alias free each of
// them on early returns.
struct ContextDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    void operator()(BIO* b) const { BIO_free(b); }
};
template <typename T>
using Owned = std::unique_ptr<T, ContextDeleter>;

// Keys are never protected by a pass phrase here: refuse instead of prompting on the terminal.
int noPassPhrase(char*, int, int, void*) { return -1; }

enum class KeyKind { Public, Private };

// Answers the loaded key, or null after logging the failure.
EVP_PKEY* loadKey(std::string_view pem, KeyKind kind) {
    const bool isPublic = kind == KeyKind::Public;
    // BIO_new_mem_buf takes an int length and reads a negative one as "use strlen", so a size
    // beyond the int range must not reach the cast. The BIO refers to the caller's bytes without
    // copying them, which is enough as parsing ends within this function.
    Owned<BIO> bio(pem.size() <= static_cast<size_t>(INT32_MAX)
                       ? BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()))
                       : nullptr);
    if (!bio) {
        engine::logError(isPublic ? "Failed to create public key BIO" : "Failed to create private key BIO");
        return nullptr;
    }
    EVP_PKEY* loaded = isPublic ? PEM_read_bio_PUBKEY(bio.get(), nullptr, noPassPhrase, nullptr)
                                : PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassPhrase, nullptr);
    // The PEM readers accept other key types too, such as elliptic curve keys, which the padding
    // calls later on could not use.
    if (loaded && !EVP_PKEY_is_a(loaded, "RSA")) {
        EVP_PKEY_free(loaded);
        loaded = nullptr;
    }
    if (!loaded) engine::logError(isPublic ? "Failed to create public RSA" : "Failed to create private RSA");
    return loaded;
}

// Frees the old key before storing the new one. A null on either side is fine: EVP_PKEY_free
// ignores it, and a null slot means that no key is loaded.
void replaceKey(void*& slot, EVP_PKEY* loaded) {
    EVP_PKEY_free(key(slot));
    slot = loaded;
}

// Answers false so that callers can report and leave in a single return statement.
bool fail(std::string& out, const char* text) {
    out = text;
    engine::logError("%s", text);
    return false;
}

}  // namespace

// One chunked PKCS#1 v1.5 primitive: encryption cuts the data into chunks of k - 11 bytes,
// decryption into chunks of k bytes.
struct RSACrypto::Operation {
    KeyKind keyKind;
    // Selects the chunk size: full key-size blocks when true, blocks shortened by the padding when
    // false.
    bool decrypts;
    // Must belong to the same OpenSSL operation as apply, since it prepares the context for
    // exactly that call.
    int (*init)(EVP_PKEY_CTX*);
    int (*apply)(EVP_PKEY_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);
    const char* missingKey;
    const char* failed;
};

namespace {

// Encrypting with the private key and decrypting with the public one are the raw signing
// primitives (no digest info), as RSA_private_encrypt and RSA_public_decrypt were.
const RSACrypto::Operation kEncryptPublic{KeyKind::Public, false, EVP_PKEY_encrypt_init, EVP_PKEY_encrypt,
                                          "ERROR: EncryptByPublicKey: InitPublicRSA has not exec!",
                                          "ERROR: RSA_public_encrypt failed!"};
// Verify-recover hands back the data that was padded and transformed with the private key, which
// makes it the counterpart of the private-key encryption below.
const RSACrypto::Operation kDecryptPublic{KeyKind::Public, true, EVP_PKEY_verify_recover_init,
                                          EVP_PKEY_verify_recover,
                                          "ERROR: DecryptByPublicKey: InitPublicRSA has not exec!",
                                          "ERROR: RSA_public_decrypt failed!"};
const RSACrypto::Operation kEncryptPrivate{KeyKind::Private, false, EVP_PKEY_sign_init, EVP_PKEY_sign,
                                           "ERROR: EncryptByPrivateKey: InitPrivateRSA has not exec!",
                                           "ERROR: RSA_private_encrypt failed!"};
const RSACrypto::Operation kDecryptPrivate{KeyKind::Private, true, EVP_PKEY_decrypt_init, EVP_PKEY_decrypt,
                                           "ERROR: DecryptByPrivateKey: InitPrivateRSA has not exec!",
                                           "ERROR: RSA_private_decrypt failed!"};

}  // namespace

RSACrypto::~RSACrypto() {
    EVP_PKEY_free(key(publicKey_));
    EVP_PKEY_free(key(privateKey_));
}

bool RSACrypto::InitPublicRSA(std::string_view pem) {
    replaceKey(publicKey_, loadKey(pem, KeyKind::Public));
    return publicKey_ != nullptr;
}

bool RSACrypto::InitPrivateRSA(std::string_view pem) {
    replaceKey(privateKey_, loadKey(pem, KeyKind::Private));
    return privateKey_ != nullptr;
}

// Pads and transforms the data chunk by chunk and joins the results. Since out is written only on
// leaving, data may be a view of the same string. Empty data skips the loop and succeeds with an
// empty result.
bool RSACrypto::run(const Operation& operation, std::string_view data, std::string& out) {
    EVP_PKEY* pkey = key(operation.keyKind == KeyKind::Public ? publicKey_ : privateKey_);
    if (!pkey) return fail(out, operation.missingKey);
    const size_t keySize = static_cast<size_t>(EVP_PKEY_get_size(pkey));
    // With a 2048-bit key, keySize is 256 and encryption takes 245 bytes at a time: 300 bytes are
    // cut into 245 and 55 and give 512 bytes of output.
    const size_t chunkSize = operation.decrypts ? keySize : keySize - kPkcs1Overhead;
    Owned<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(pkey, nullptr));
    // The size test covers the subtraction above: a key of 11 bytes or fewer would give a chunk
    // size of zero, which never advances the loop, or one that wraps around. The padding can be
    // set only after init has chosen the operation.
    if (keySize <= kPkcs1Overhead || !context || operation.init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return fail(out, operation.failed);
    std::string result;
    std::string block(keySize, '\0');
    for (size_t offset = 0; offset < data.size(); offset += chunkSize) {
        const std::string_view chunk = data.substr(offset, chunkSize);
        // Capacity going in, bytes written coming out, so it has to be set anew for each chunk.
        size_t length = block.size();
        if (operation.apply(context.get(), reinterpret_cast<unsigned char*>(block.data()), &length,
                            reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()) <= 0)
            return fail(out, operation.failed);
        // Decrypted chunks are shorter than the block; only the part just written counts, as the
        // rest may stem from an earlier chunk.
        result.append(block, 0, length);
    }
    out = std::move(result);
    return true;
}

bool RSACrypto::EncryptByPublicKey(std::string_view data, std::string& out) { return run(kEncryptPublic, data, out); }
bool RSACrypto::DecryptByPublicKey(std::string_view data, std::string& out) { return run(kDecryptPublic, data, out); }
bool RSACrypto::EncryptByPrivateKey(std::string_view data, std::string& out) { return run(kEncryptPrivate, data, out); }
bool RSACrypto::DecryptByPrivateKey(std::string_view data, std::string& out) { return run(kDecryptPrivate, data, out); }

// Hashes the data with SHA-1 and signs the hash. The signature string is assigned only after
// success and otherwise keeps its old content.
bool RSACrypto::SignByPrivateKey(std::string_view data, std::string& signature) {
    if (!privateKey_) return false;
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key(privateKey_)) <= 0 ||
        EVP_DigestSignUpdate(context.get(), data.data(), data.size()) <= 0 ||
        EVP_DigestSignFinal(context.get(), nullptr, &length) <= 0)
        return false;
    std::string result(length, '\0');
    if (EVP_DigestSignFinal(context.get(), reinterpret_cast<unsigned char*>(result.data()), &length) <= 0)
        return false;
    // The second call stores the real length, which may be less than the size asked for.
    result.resize(length);
    signature = std::move(result);
    return true;
}

// The final call answers 1 for a match, 0 for a mismatch and possibly a negative value for an
// error, hence the comparison with 1. A missing key also answers false.
bool RSACrypto::VerifyByPublicKey(std::string_view data, std::string_view signature) {
    if (!publicKey_) return false;
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key(publicKey_)) > 0 &&
           EVP_DigestVerifyUpdate(context.get(), data.data(), data.size()) > 0 &&
           EVP_DigestVerifyFinal(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                 signature.size()) == 1;
}

}  // namespace ZQExtends
