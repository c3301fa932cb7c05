/*
 * Installs one process-wide public key from text and unwraps blocks with it. SetClientKey turns
 * letters into bytes, unscrambles them and reads the block size, exponent and modulus; the old key
 * is replaced after the last check passes. DecodeWithClientKey raises each block to the exponent
 * and joins the payloads.
 */
#include "network/ZNetKey.h"

#include <openssl/bn.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "network/ZNetScheme.h"

namespace ZNet {
namespace {

struct BnFree {
    void operator()(BIGNUM* n) const { BN_free(n); }
};
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct MontFree {
    void operator()(BN_MONT_CTX* m) const { BN_MONT_CTX_free(m); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct PublicKey {
    Bn exponent;
    Bn modulus;
    // Computed once per key and reused for each block.
    std::unique_ptr<BN_MONT_CTX, MontFree> mont;
    size_t blockSize = 0;
};

std::unique_ptr<PublicKey> g_key;

Bn fromLittleEndian(const uint8_t* bytes, size_t length) { return Bn(BN_lebin2bn(bytes, int(length), nullptr)); }

void scramble(std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= Scheme::kKeyScramble[i % 7];
}

}  // namespace

bool SetClientKey(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || length % 2 || length >= 2050) return false;
    std::vector<uint8_t> bytes(length / 2);
    for (size_t i = 0; i < length; i += 2) {
        const char lo = text[i], hi = text[i + 1];
        if (lo < 'A' || lo > 'P' || hi < 'A' || hi > 'P') return false;
        // "BC" gives 1 | 2 << 4, which is 0x21.
        bytes[i / 2] = uint8_t((lo - 'A') | (hi - 'A') << 4);
    }
    if (bytes.size() < 3) return false;
    scramble(bytes);
    if (bytes[0] & 0x80) return false;
    // Seven bits cannot hold 128, so zero stands for it.
    const size_t keySize = (bytes[0] & 0x7F) ? (bytes[0] & 0x7F) : 128;
    const size_t l1 = size_t(bytes[1] | bytes[2] << 8);
    // The layout is the size byte, a two-byte exponent length, the exponent, a two-byte modulus
    // length and the modulus, with nothing after it. A 3-byte exponent and a 128-byte modulus take
    // 5 + 3 + 128 = 136 bytes, or 272 letters.
    if (3 + l1 + 2 > bytes.size()) return false;
    const size_t l2 = size_t(bytes[3 + l1] | bytes[4 + l1] << 8);
    if (5 + l1 + l2 != bytes.size()) return false;
    auto key = std::make_unique<PublicKey>();
    key->exponent = fromLittleEndian(bytes.data() + 3, l1);
    key->modulus = fromLittleEndian(bytes.data() + 5 + l1, l2);
    key->blockSize = keySize;
    // Montgomery arithmetic needs an odd modulus.
    if (!key->exponent || !key->modulus || BN_is_zero(key->modulus.get()) || !BN_is_odd(key->modulus.get()))
        return false;
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    key->mont.reset(BN_MONT_CTX_new());
    if (!ctx || !key->mont || !BN_MONT_CTX_set(key->mont.get(), key->modulus.get(), ctx.get())) return false;
    g_key = std::move(key);
    return true;
}

void ClearClientKey() { g_key.reset(); }
bool HasClientKey() { return g_key != nullptr; }
size_t ClientKeyBlockSize() { return g_key ? g_key->blockSize : 0; }

int DecodeWithClientKey(const uint8_t* input, size_t length, std::vector<uint8_t>& output) {
    output.clear();
    if (!g_key) return -1;
    const size_t k = g_key->blockSize;
    // With 128-byte blocks, two can carry 254 bytes and pass, while three could carry 381 and are
    // refused. A length of zero passes and yields an empty output.
    if (k < 2 || length % k || (length / k) * (k - 1) > 256) return -1;
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    Bn m(BN_new());
    std::vector<uint8_t> block(k);
    for (size_t at = 0; at < length; at += k) {
        Bn c = fromLittleEndian(input + at, k);
        if (!c || !BN_mod_exp_mont(m.get(), c.get(), g_key->exponent.get(), g_key->modulus.get(), ctx.get(),
                                   g_key->mont.get()))
            return -1;
        // A value wider than the block keeps its low k bytes, as the fixed-width reader does.
        std::vector<uint8_t> wide(size_t(std::max(BN_num_bytes(m.get()), int(k))));
        BN_bn2lebinpad(m.get(), wide.data(), int(wide.size()));
        std::copy_n(wide.begin(), k, block.begin());
        const size_t payload = block[k - 1];
        if (payload > k - 1) {
            // Payloads of earlier blocks are dropped too, so a failure leaves no partial output.
            output.clear();
            return -1;
        }
        output.insert(output.end(), block.begin(), block.begin() + long(payload));
    }
    return int(output.size());
}

}  // namespace ZNet
