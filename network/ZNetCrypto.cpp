/*
 * Runs AES-128 OFB through one OpenSSL context per direction. SetKey derives both keys from the
 * seed once; Process then restarts the chosen context with an IV hashed from the frame counter, so
 * both ends must use the same counter for a frame.
 */
#include "network/ZNetCrypto.h"

#include <climits>

#include "network/CityHash.h"
#include "network/ZNetScheme.h"

namespace ZNet {

CCrypto::CCrypto(bool client)
    : m_client(client), m_send(EVP_CIPHER_CTX_new()), m_receive(EVP_CIPHER_CTX_new()) {}

CCrypto::~CCrypto() {
    EVP_CIPHER_CTX_free(m_send);
    EVP_CIPHER_CTX_free(m_receive);
}

int CCrypto::SetKey(uint32_t seed) {
    if (m_keySet || !m_send || !m_receive) return -1;
    if (seed == 0) seed = Scheme::kDefaultSeed;
    uint8_t sendKey[16], receiveKey[16];
    // The server swaps the two results, which makes each side's send key the other's receive key.
    CityHashWord(seed + Scheme::kSendAddend, m_client ? sendKey : receiveKey);
    CityHashWord(seed + Scheme::kReceiveAddend, m_client ? receiveKey : sendKey);
    const uint8_t zeroIv[16] = {};
    if (EVP_EncryptInit_ex(m_send, EVP_aes_128_ofb(), nullptr, sendKey, zeroIv) != 1 ||
        EVP_EncryptInit_ex(m_receive, EVP_aes_128_ofb(), nullptr, receiveKey, zeroIv) != 1)
        return -1;
    m_keySet = true;
    return 0;
}

int CCrypto::Process(int direction, uint32_t counter, uint8_t* output, const uint8_t* input, size_t length) {
    // EVP_EncryptUpdate takes the length as an int.
    if (!m_keySet || length > static_cast<size_t>(INT_MAX)) return -1;
    EVP_CIPHER_CTX* context = direction == Send ? m_send : m_receive;
    uint8_t iv[16];
    CityHashWord(counter, iv);
    // The key stays; only the IV restarts.
    int written = 0;
    if (EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, iv) != 1 ||
        EVP_EncryptUpdate(context, output, &written, input, static_cast<int>(length)) != 1)
        return -1;
    return 0;
}

}  // namespace ZNet
