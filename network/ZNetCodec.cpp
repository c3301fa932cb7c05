/*
 * Turns frame bodies into wire bytes and back for one client session. Decoding deciphers first and
 * decompresses second; encoding enciphers or copies. Each direction has its own counter, passed to
 * the cipher with the frame, so frames must go through in the order the peer numbered them. The
 * Init calls come before the first frame.
 */
#include "network/ZNetCodec.h"

#include <cstring>

#include "network/ZNetLog.h"
#include "network/ZNetScheme.h"
#include "platform/ByteCopy.h"

namespace ZNet {

int CLZWDecompress::Decompress(const uint8_t* input, size_t length, uint8_t* output, size_t capacity) {
    const int written = m_decoder.Decompress(input, length, output, capacity);
    if (written >= 0) return written;
    if (m_decoder.lastFailure() == engine::net::CLZWDecompress::Failure::OutputFull)
        Log(LOG_ERROR, "Decompress size exceed!");
    else
        Log(LOG_ERROR, "decompress data failed");
    return -1;
}

uint32_t CClientCodec::TransformSeed(int cipherType, uint32_t seed) {
    if (cipherType == 1) return Scheme::SwapMiddleBytes(seed ^ Scheme::kType1Xor);
    if (cipherType == 3) {
        // The mixed value also sets its own rotation count, which stays below kType3Rotation.
        const uint32_t mixed = seed ^ Scheme::kType3Xor;
        return Scheme::RotateLeft(mixed, mixed % Scheme::kType3Rotation);
    }
    return seed;
}

int CClientCodec::InitCrypto(int cipherType, uint32_t seed) {
    if (seed == 0) return -1;
    m_cipher = std::make_unique<CCrypto>(true);
    return m_cipher->SetKey(TransformSeed(cipherType, seed));
}

void CClientCodec::InitCompress(int type) {
    // Every type but 1, zero included, installs m_lzw, so a session without compression must not
    // call this.
    if (type == 1)
        m_lzw12 = std::make_unique<LZW12Decompress>();
    else
        m_lzw = std::make_unique<CLZWDecompress>();
}

int CClientCodec::Decode(uint8_t* body, size_t length, uint8_t* output, size_t capacity) {
    // The counter advances even when Process fails.
    if (m_cipher && m_cipher->Process(CCrypto::Receive, m_receiveCounter++, body, body, length) != 0) return -1;
    if (m_lzw12) return m_lzw12->Decompress(body, length, output, capacity);
    if (m_lzw) return m_lzw->Decompress(body, length, output, capacity);
    if (length > capacity) return -1;
    engine::copyBytes(output, body, length);
    return static_cast<int>(length);
}

int CClientCodec::Encode(const uint8_t* body, size_t length, uint8_t* output, size_t capacity) {
    // Checked before the cipher runs, so a frame that does not fit uses up no send number.
    if (length > capacity) return -1;
    if (m_cipher) return m_cipher->Process(CCrypto::Send, m_sendCounter++, output, body, length) == 0
                             ? static_cast<int>(length) : -1;
    engine::copyBytes(output, body, length);
    return static_cast<int>(length);
}

}  // namespace ZNet
