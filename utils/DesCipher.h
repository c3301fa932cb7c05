#pragma once
// A small block-cipher layer over DES: a table of ciphers, a context that binds one to a
// key and a mode, and update/final steps with PKCS#7 padding over 8-byte blocks.
#include <cstddef>
#include <cstdint>

namespace engine {

enum CipherResult : int {
    kCipherOk = 0,
    kCipherBadArgument = -4300,     // null pointer, unknown cipher, key length, partial or missing block
    kCipherBufferTooSmall = -4301,  // the needed size is reported through the out length
    kCipherNoMemory = -4302,
    kCipherBadPadding = -4304,
};

enum CipherId : int { kCipherDes = 1, kCipherTripleDes = 2 };
enum CipherDirection : int { kCipherEncrypt = 0, kCipherDecrypt = 1 };
// Mode flags: bit 0 padding; bit 1 ECB (without it: CBC with the initialisation vector).
enum CipherFlags : unsigned { kCipherPadding = 1u, kCipherEcb = 2u };

struct CipherKeys;
struct CipherInfo {
    int id;
    size_t blockSize;
    size_t minKeyLength;
    size_t maxKeyLength;
    void (*setKey)(CipherKeys& keys, const uint8_t* key);
    void (*encryptBlock)(const CipherKeys& keys, const uint8_t* in, uint8_t* out);
    void (*decryptBlock)(const CipherKeys& keys, const uint8_t* in, uint8_t* out);
    size_t contextSize;  // bytes of key schedules the cipher uses
};

const CipherInfo* findCipherInfo(int cipherId);

struct CipherContext;

int CipherContextCreate(int cipherId, CipherContext** context);
int CipherInit(CipherContext* context, int direction, const uint8_t* key, size_t keyLength,
               const uint8_t* iv, unsigned flags);
int CipherUpdate(CipherContext* context, const uint8_t* in, size_t inLength, uint8_t* out,
                 size_t capacity, size_t* outLength);
int CipherFinal(CipherContext* context, uint8_t* out, size_t capacity, size_t* outLength);
// Wipes the context before freeing it.
void CipherContextFree(CipherContext* context);

size_t CipherOutputSize(int direction, int cipherId, unsigned flags, size_t inLength);

// One-shot DES in ECB mode with padding; the initialisation vector has no effect.
int CipherCrypt(int direction, const uint8_t* key, size_t keyLength, const uint8_t* iv,
                const uint8_t* in, size_t inLength, uint8_t* out, size_t capacity, size_t* outLength);

}  // namespace engine
