#pragma once
// RSA for the scripts with keys given as PEM text: PKCS#1 v1.5 encryption and decryption in
// both directions, cut into chunks of the key size, and SHA-1 signatures. Each operation
// answers true or false; on failure the out string holds the error text (also logged),
// except for signing and verifying, which only answer false. Game thread only.
#include <string>
#include <string_view>

#include "engine/base/Ref.h"

namespace ZQExtends {

class RSACrypto : public engine::Ref {
public:
    RSACrypto() = default;
    ~RSACrypto() override;

    // A SubjectPublicKeyInfo PEM key ("BEGIN PUBLIC KEY"). A failed load leaves no public key.
    bool InitPublicRSA(std::string_view pem);
    // An unencrypted RSA private key in PEM (PKCS#1 or PKCS#8). A failed load leaves none.
    bool InitPrivateRSA(std::string_view pem);

    bool EncryptByPublicKey(std::string_view data, std::string& out);
    bool DecryptByPublicKey(std::string_view data, std::string& out);
    bool EncryptByPrivateKey(std::string_view data, std::string& out);
    bool DecryptByPrivateKey(std::string_view data, std::string& out);
    bool SignByPrivateKey(std::string_view data, std::string& signature);
    bool VerifyByPublicKey(std::string_view data, std::string_view signature);

    struct Operation;

private:
    bool run(const Operation& operation, std::string_view data, std::string& out);

    void* publicKey_ = nullptr;   // EVP_PKEY
    void* privateKey_ = nullptr;  // EVP_PKEY
};

}  // namespace ZQExtends
