#pragma once
// Small valid files of the engine's own formats, made with its encoders and the file tests'
// fixture makers: the seeds of the corpora (make_seeds) and the fixed partners of the
// harnesses that need two files.
#include <cstdint>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// A pack of a few entries (plain, XOR, XOR+Brotli and, with nrv2b, an NRV2B entry).
Bytes samplePack(bool nrv2b);
// The loose-file payload of one decode mode (after the mode byte: sizes, then payload).
Bytes sampleLooseBody(int mode, const std::string& content);
// A cpak of three records, its block stored under tag.
Bytes sampleCpak(uint32_t tag, uint32_t fileId);
// An FLS archive with a stored and a deflated entry, written through the archive writer.
// promisedSize, when not 0, is the deflated entry's file size in place of its true one.
Bytes sampleFls(uint32_t promisedSize = 0);

// A zlib stream of the given window bits (negative: raw deflate; +16: gzip).
Bytes deflated(const Bytes& in, int windowBits);
// The PEM text of a key: its private key, or its public key information.
std::string pemOf(EVP_PKEY* key, bool isPrivate);

}  // namespace fuzz
