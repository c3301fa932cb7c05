#pragma once
// The server's side of a client session's stream as it arrives: the seed block first (plain,
// or wrapped under the client key), then frames of a length, a type and a body that the
// codec deciphers and decompresses. Each part waits until its bytes are there.
#include <cstdint>
#include <string>

#include "network/RUPBuffer.h"
#include "network/ZNetCodec.h"

namespace ZNet {

inline constexpr int kMaxFrameBody = 1258291;
inline constexpr size_t kCodecBufferSize = 1048576;

enum class StreamStep { Wait, Done, Failed };

class CStreamReader {
public:
    // Done once the seed, compression type and cipher type are known; Failed after logging
    // "failed to decode server seed".
    StreamStep ReadSeed(CRUPBuffer& in);
    // Done with a frame in type, body and length; Failed after logging why.
    StreamStep ReadFrame(CRUPBuffer& in, CClientCodec& codec, uint8_t& type, const uint8_t*& body, int& length);

    uint32_t Seed() const { return m_seed; }
    uint8_t CompressType() const { return m_compressType; }
    uint8_t CipherType() const { return m_cipherType; }
    bool SeedRead() const { return m_blockRead; }
    // What was wrong with the bytes of the last Failed step, in words for the error output.
    const std::string& Failure() const { return m_failure; }

    // The process-wide body buffer the codec writes into (game thread only).
    static uint8_t* CodecBuffer();

private:
    uint32_t m_seed = 0;
    uint8_t m_compressType = 0;
    uint8_t m_cipherType = 0;
    uint8_t m_wrappedLength = 0;
    bool m_headerRead = false, m_lengthRead = false, m_blockRead = false;
    bool m_pendingHeader = false;
    uint8_t m_frameType = 0;
    int m_frameLength = 0;
    std::string m_failure;
};

}  // namespace ZNet
