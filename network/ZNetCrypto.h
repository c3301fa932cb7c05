#pragma once
// The ZNet session cipher: AES-128 in OFB mode, one key per direction, and a per-frame IV
// from the frame's counter.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>

namespace ZNet {

class CCrypto {
public:
    enum Direction : int { Receive = 0, Send = 1 };

    // client: true on the client side, whose send key is the server's receive key.
    explicit CCrypto(bool client = true);
    CCrypto(const CCrypto&) = delete;
    CCrypto& operator=(const CCrypto&) = delete;
    virtual ~CCrypto();

    // -1 when a key is already set; a zero seed takes the default seed.
    int SetKey(uint32_t seed);
    // Enciphers or deciphers (the same operation) length bytes; output may be input. 0, or -1
    // without a key or when the cipher fails.
    int Process(int direction, uint32_t counter, uint8_t* output, const uint8_t* input, size_t length);

private:
    bool m_keySet = false;
    bool m_client;
    EVP_CIPHER_CTX* m_send;
    EVP_CIPHER_CTX* m_receive;
};

}  // namespace ZNet
