// RSA decryption of outside data with a fixed key pair in both directions, signature checks,
// and (odd first byte) the input read as a PEM key.
#include <openssl/evp.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include "fuzz/FuzzSupport.h"
#include "fuzz/Samples.h"
#include "utils/RsaCrypto.h"

namespace {

ZQExtends::RSACrypto& keyPair() {
    static ZQExtends::RSACrypto* crypto = [] {
        EVP_PKEY* key = EVP_RSA_gen(1024);
        auto* c = new ZQExtends::RSACrypto;
        c->InitPrivateRSA(fuzz::pemOf(key, true));
        c->InitPublicRSA(fuzz::pemOf(key, false));
        EVP_PKEY_free(key);
        return c;
    }();
    return *crypto;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZQExtends::RSACrypto& crypto = keyPair();
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const std::string_view rest = in.rest();
    std::string out;
    if (mode & 1) {
        auto* parsed = new ZQExtends::RSACrypto;
        if (mode & 2 ? parsed->InitPublicRSA(rest) : parsed->InitPrivateRSA(rest)) {
            parsed->DecryptByPrivateKey("0123456789abcdef", out);
            parsed->DecryptByPublicKey("0123456789abcdef", out);
        }
        parsed->release();
        return 0;
    }
    crypto.DecryptByPrivateKey(rest, out);
    crypto.DecryptByPublicKey(rest, out);
    crypto.VerifyByPublicKey("signed text", rest);
    return 0;
}
