/*
 * Encrypts and decrypts byte streams with DES or triple DES, in ECB or CBC mode. A table row
 * supplies a cipher's key set-up and block functions; a context is created for a row, initialised
 * with a direction, key and mode, fed through update calls, closed by one final call and freed.
 * Update gathers input into an 8-byte buffer and passes full blocks through the cipher; final
 * deals with what the buffer still holds, adding or stripping padding. The one-shot function runs
 * that sequence for single DES.
 */
#include "utils/DesCipher.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "utils/DesBlock.h"

namespace engine {

struct CipherKeys {
    DesKeySchedule schedules[3];
};

namespace {

constexpr size_t kBlock = 8;

void desKey(CipherKeys& keys, const uint8_t* key) { desSetKey(keys.schedules[0], key); }
void desEncrypt(const CipherKeys& keys, const uint8_t* in, uint8_t* out) {
    desEncryptBlock(keys.schedules[0], in, out);
}
void desDecrypt(const CipherKeys& keys, const uint8_t* in, uint8_t* out) {
    desDecryptBlock(keys.schedules[0], in, out);
}

void tripleKey(CipherKeys& keys, const uint8_t* key) {
    for (int i = 0; i < 3; ++i) desSetKey(keys.schedules[i], key + kBlock * i);
}
// Encrypt, decrypt, encrypt, with one key each. When all three keys are equal the first two steps
// cancel out and the result is that of single DES.
void tripleEncrypt(const CipherKeys& keys, const uint8_t* in, uint8_t* out) {
    uint8_t a[kBlock], b[kBlock];
    desEncryptBlock(keys.schedules[0], in, a);
    desDecryptBlock(keys.schedules[1], a, b);
    desEncryptBlock(keys.schedules[2], b, out);
}
// Undoes tripleEncrypt, so the schedules run in reverse order, 2, 1, 0, each with the opposite
// operation.
void tripleDecrypt(const CipherKeys& keys, const uint8_t* in, uint8_t* out) {
    uint8_t a[kBlock], b[kBlock];
    desDecryptBlock(keys.schedules[2], in, a);
    desEncryptBlock(keys.schedules[1], a, b);
    desDecryptBlock(keys.schedules[0], b, out);
}

// Minimum and maximum key length are equal, so CipherInit accepts exactly 8 bytes for DES and 24
// for triple DES.
const CipherInfo kCiphers[] = {
    {kCipherDes, kBlock, 8, 8, desKey, desEncrypt, desDecrypt, sizeof(DesKeySchedule)},
    {kCipherTripleDes, kBlock, 24, 24, tripleKey, tripleEncrypt, tripleDecrypt, 3 * sizeof(DesKeySchedule)},
};

size_t roundUpToBlocks(size_t length) { return (length + kBlock - 1) / kBlock * kBlock; }

}  // namespace

struct CipherContext {
    const CipherInfo* info = nullptr;
    int direction = kCipherEncrypt;
    // Null until the first successful CipherInit; update and final use that to refuse a context
    // without a key.
    void (*blockFunction)(const CipherKeys&, const uint8_t*, uint8_t*) = nullptr;
    bool padding = false;
    bool chaining = false;
    uint8_t buffer[kBlock] = {};
    // Bytes waiting in buffer, 0 to 8. It is 8 after a successful update only when a padded
    // decryption holds a block back.
    size_t fill = 0;
    uint8_t chain[kBlock] = {};
    CipherKeys keys;
};

namespace {

// Runs one block through the cipher, with CBC chaining when the mode asks for it.
void processBlock(CipherContext& context, const uint8_t* in, uint8_t* out) {
    if (!context.chaining) {
        context.blockFunction(context.keys, in, out);
        return;
    }
    uint8_t work[kBlock];
    if (context.direction == kCipherEncrypt) {
        for (size_t i = 0; i < kBlock; ++i) work[i] = in[i] ^ context.chain[i];
        context.blockFunction(context.keys, work, out);
        std::memcpy(context.chain, out, kBlock);
    } else {
        // The chain needs this cipher text after out is written, so a copy is kept in case out and
        // in are the same memory.
        uint8_t cipherText[kBlock];
        std::memcpy(cipherText, in, kBlock);
        context.blockFunction(context.keys, cipherText, work);
        for (size_t i = 0; i < kBlock; ++i) out[i] = work[i] ^ context.chain[i];
        std::memcpy(context.chain, cipherText, kBlock);
    }
}

// The last block of a padded decryption carries the pad bytes, and update cannot tell whether more
// input will come, so a full block waits for either more input or CipherFinal.
bool holdsLastBlockBack(const CipherContext& context) {
    return context.direction == kCipherDecrypt && context.padding;
}

}  // namespace

const CipherInfo* findCipherInfo(int cipherId) {
    for (const CipherInfo& info : kCiphers) {
        if (info.id == cipherId) return &info;
    }
    return nullptr;
}

int CipherContextCreate(int cipherId, CipherContext** context) {
    if (!context) return kCipherBadArgument;
    const CipherInfo* info = findCipherInfo(cipherId);
    if (!info) return kCipherBadArgument;
    auto* created = new (std::nothrow) CipherContext;
    if (!created) return kCipherNoMemory;
    created->info = info;
    *context = created;
    return kCipherOk;
}

int CipherInit(CipherContext* context, int direction, const uint8_t* key, size_t keyLength,
               const uint8_t* iv, unsigned flags) {
    if (!context || !key) return kCipherBadArgument;
    if (direction != kCipherEncrypt && direction != kCipherDecrypt) return kCipherBadArgument;
    const CipherInfo& info = *context->info;
    if (keyLength < info.minKeyLength || keyLength > info.maxKeyLength) return kCipherBadArgument;
    context->direction = direction;
    context->blockFunction = direction == kCipherEncrypt ? info.encryptBlock : info.decryptBlock;
    context->padding = (flags & kCipherPadding) != 0;
    context->chaining = (flags & kCipherEcb) == 0;
    // Dropping buffered bytes and resetting the chain lets one context be initialised again for a
    // new message. Without an initialisation vector CBC starts from a zero block.
    context->fill = 0;
    std::memset(context->chain, 0, kBlock);
    if (context->chaining && iv) std::memcpy(context->chain, iv, kBlock);
    info.setKey(context->keys, key);
    return kCipherOk;
}

// Input may be cut at any point, since a partial block stays in the buffer for the next call. With
// 16 bytes of padded decryption, the first block is written once the second begins, the second
// stays held, and outLength is 8.
int CipherUpdate(CipherContext* context, const uint8_t* in, size_t inLength, uint8_t* out,
                 size_t capacity, size_t* outLength) {
    if (!context || !context->blockFunction || !outLength || (inLength && (!in || !out))) {
        return kCipherBadArgument;
    }
    size_t written = 0;
    while (inLength > 0) {
        if (context->fill == kBlock) {  // a held-back block: more input follows it
            if (capacity - written < kBlock) return kCipherBufferTooSmall;
            processBlock(*context, context->buffer, out + written);
            written += kBlock;
            context->fill = 0;
        }
        const size_t take = std::min(kBlock - context->fill, inLength);
        std::memcpy(context->buffer + context->fill, in, take);
        context->fill += take;
        in += take;
        inLength -= take;
        if (context->fill == kBlock && !holdsLastBlockBack(*context)) {
            if (capacity - written < kBlock) return kCipherBufferTooSmall;
            processBlock(*context, context->buffer, out + written);
            written += kBlock;
            context->fill = 0;
        }
    }
    *outLength = written;
    return kCipherOk;
}

int CipherFinal(CipherContext* context, uint8_t* out, size_t capacity, size_t* outLength) {
    if (!context || !context->blockFunction || !outLength) return kCipherBadArgument;
    *outLength = 0;
    if (!context->padding) return context->fill == 0 ? kCipherOk : kCipherBadArgument;
    if (context->direction == kCipherEncrypt) {
        // After successful updates fill is below 8 here, so pad is 1 to 8: five waiting bytes get
        // three bytes of 3, and an empty buffer gets a whole block of 8s, so that decryption finds
        // padding in either case.
        const auto pad = static_cast<uint8_t>(kBlock - context->fill);
        std::memset(context->buffer + context->fill, pad, pad);
        if (!out || capacity < kBlock) return kCipherBufferTooSmall;
        processBlock(*context, context->buffer, out);
        context->fill = 0;
        *outLength = kBlock;
        return kCipherOk;
    }
    if (context->fill != kBlock) return kCipherBadArgument;
    // Decrypted to a local block first, so out receives only the 0 to 7 bytes left once the
    // padding has been checked.
    uint8_t plain[kBlock];
    processBlock(*context, context->buffer, plain);
    context->fill = 0;
    const uint8_t pad = plain[kBlock - 1];
    // A pad byte of 0 cannot come from PKCS#7: it is refused like any other bad padding.
    if (pad == 0 || pad > kBlock) return kCipherBadPadding;
    for (size_t i = kBlock - pad; i < kBlock; ++i) {
        if (plain[i] != pad) return kCipherBadPadding;
    }
    const size_t length = kBlock - pad;
    if (length > 0) {
        if (!out || capacity < length) return kCipherBufferTooSmall;
        std::memcpy(out, plain, length);
    }
    *outLength = length;
    return kCipherOk;
}

void CipherContextFree(CipherContext* context) {
    if (!context) return;
    // A plain memset just before delete may be dropped by the optimiser as a dead store;
    // explicit_bzero is not.
    explicit_bzero(context, sizeof(*context));
    delete context;
}

size_t CipherOutputSize(int direction, int cipherId, unsigned flags, size_t inLength) {
    (void)cipherId;  // both ciphers work on 8-byte blocks
    // Padding adds at least one byte, so 16 bytes of plain text need 24 and 13 need 16. For padded
    // decryption the figure below is an upper bound.
    if (direction == kCipherEncrypt && (flags & kCipherPadding)) return inLength / kBlock * kBlock + kBlock;
    return roundUpToBlocks(inLength);
}

int CipherCrypt(int direction, const uint8_t* key, size_t keyLength, const uint8_t* iv,
                const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity, size_t* outLength) {
    if (!outLength) return kCipherBadArgument;
    constexpr unsigned kFlags = kCipherPadding | kCipherEcb;
    const size_t needed = CipherOutputSize(direction, kCipherDes, kFlags, inLength);
    if (capacity < needed) {
        *outLength = needed;
        return kCipherBufferTooSmall;
    }
    CipherContext* context = nullptr;
    int code = CipherContextCreate(kCipherDes, &context);
    if (code != kCipherOk) return code;
    // From here on every path reaches CipherContextFree, so the key schedules are wiped on failure
    // too.
    code = key ? CipherInit(context, direction, key, keyLength, iv, kFlags) : kCipherBadArgument;
    size_t updated = 0;
    if (code == kCipherOk && inLength > 0) code = CipherUpdate(context, in, inLength, out, capacity, &updated);
    if (code == kCipherOk) {
        size_t finished = 0;
        code = CipherFinal(context, out + updated, capacity - updated, &finished);
        if (code == kCipherOk) *outLength = updated + finished;
    }
    CipherContextFree(context);
    return code;
}

}  // namespace engine
