#pragma once
// A ZNet client session's codec: the cipher keyed by the handshake's seed and the decoder of
// the server's compression type, each optional.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/LZW12Decompress.h"
#include "network/LZWDecompress.h"
#include "network/ZNetCrypto.h"

namespace ZNet {

// The classic client's variable-width decoder, reporting in the ZNet log.
class CLZWDecompress {
public:
    int Decompress(const uint8_t* input, size_t length, uint8_t* output, size_t capacity);

private:
    engine::net::CLZWDecompress m_decoder;
};

class CClientCodec {
public:
    virtual ~CClientCodec() = default;

    // -1 for a zero seed or a cipher that cannot be keyed.
    int InitCrypto(int cipherType, uint32_t seed);
    void InitCompress(int type);

    // Deciphers the body in place with the receive counter, then decompresses or copies it
    // into output. The output length, or -1 when it cannot be decoded or does not fit.
    int Decode(uint8_t* body, size_t length, uint8_t* output, size_t capacity);
    // Enciphers with the send counter (or copies); -1 when it does not fit or fails.
    int Encode(const uint8_t* body, size_t length, uint8_t* output, size_t capacity);

    bool hasCipher() const { return m_cipher != nullptr; }
    uint32_t sendCounter() const { return m_sendCounter; }
    uint32_t receiveCounter() const { return m_receiveCounter; }

    // The seed the cipher type keys with.
    static uint32_t TransformSeed(int cipherType, uint32_t seed);

private:
    uint32_t m_sendCounter = 1;
    uint32_t m_receiveCounter = 1;
    std::unique_ptr<CCrypto> m_cipher;
    std::unique_ptr<LZW12Decompress> m_lzw12;
    std::unique_ptr<CLZWDecompress> m_lzw;
};

}  // namespace ZNet
