/*
 * Parses the incoming stream in resumable steps. ReadSeed is called until it is Done, then
 * ReadFrame once per frame; either returns Wait when bytes are short and is called again later.
 * Member flags record which parts have already been taken from the buffer, so a repeated call
 * continues where the last one stopped. A Failed step leaves its reason in m_failure.
 */
#include "network/ZNetStream.h"

#include <vector>

#include "network/RUPPacket.h"
#include "network/ZNetKey.h"
#include "network/ZNetLog.h"
#include "network/ZNetScheme.h"

namespace ZNet {
namespace {

// Game thread only: the frame body as read.
uint8_t* inputBuffer() {
    // One buffer serves every reader; its size covers the largest body ReadFrame lets through.
    static std::vector<uint8_t> buffer(size_t(kMaxFrameBody) + 16);
    return buffer.data();
}

}  // namespace

uint8_t* CStreamReader::CodecBuffer() {
    static std::vector<uint8_t> buffer(kCodecBufferSize);
    return buffer.data();
}

StreamStep CStreamReader::ReadSeed(CRUPBuffer& in) {
    if (!m_headerRead) {
        uint8_t head[6];
        // Waiting here counts on PopLen taking nothing when it returns false, as the next call
        // asks for all 6 bytes again.
        if (!in.PopLen(head, 6)) return StreamStep::Wait;
        m_seed = ReadLE32(head);
        m_compressType = head[4];
        m_cipherType = head[5];
        m_headerRead = true;
        // Cipher type 255 announces a wrapped block that brings the real values. Any other type
        // means the header is complete, so the seed is unmasked and both later parts are marked as
        // read.
        if (m_cipherType != 255) {
            m_seed ^= Scheme::kSeedMask;
            m_lengthRead = m_blockRead = true;
        }
    }
    if (!m_lengthRead) {
        if (!in.PopLen(&m_wrappedLength, 1)) return StreamStep::Wait;
        m_lengthRead = true;
    }
    if (!m_blockRead) {
        // Large enough for any value of the one-byte length.
        uint8_t wrapped[255];
        if (m_wrappedLength && !in.PopLen(wrapped, m_wrappedLength)) return StreamStep::Wait;
        m_blockRead = true;
        std::vector<uint8_t> plain;
        const int got = DecodeWithClientKey(wrapped, m_wrappedLength, plain);
        // The 14 bytes are two 4-byte magic numbers, the 4-byte seed, the compression type and the
        // cipher type. The size is tested first so that the reads stay inside the block.
        if (got != 14 || ReadLE32(plain.data()) != Scheme::kMagic0 || ReadLE32(plain.data() + 4) != Scheme::kMagic1) {
            FileLog(LOG_ERROR, "znet.txt", "failed to decode server seed");
            m_failure = "a wrapped seed block that the client key (C_znet.SetClientKey) does not decode";
            return StreamStep::Failed;
        }
        m_seed = ReadLE32(plain.data() + 8);
        m_compressType = plain[12];
        m_cipherType = plain[13];
    }
    return StreamStep::Done;
}

StreamStep CStreamReader::ReadFrame(CRUPBuffer& in, CClientCodec& codec, uint8_t& type, const uint8_t*& body,
                                    int& length) {
    if (!m_pendingHeader) {
        uint8_t header[5];
        if (!in.PopLen(header, 5)) return StreamStep::Wait;
        // Read as signed, so a length of 2^31 or more turns negative and is refused below.
        m_frameLength = int32_t(ReadLE32(header));
        m_frameType = header[4];
        if (m_frameType < 1 || m_frameType > 3) {
            Log(LOG_ERROR, "recv msgtype err: %d", m_frameType);
            m_failure = "a frame of type " + std::to_string(m_frameType) + " (frames are of types 1 to 3)";
            return StreamStep::Failed;
        }
        if (m_frameLength < 0) {
            Log(LOG_ERROR, "recv packet datalen err %d", m_frameLength);
            m_failure = "a frame claiming " + std::to_string(m_frameLength) + " bytes";
            return StreamStep::Failed;
        }
        if (m_frameLength > kMaxFrameBody) {
            Log(LOG_ERROR, "recv package too large: %d", m_frameLength);
            m_failure = "a frame claiming " + std::to_string(m_frameLength) + " bytes (at most " +
                        std::to_string(kMaxFrameBody) + ")";
            return StreamStep::Failed;
        }
        // Set only after the checks; while the body is awaited, later calls skip the header
        // already taken.
        m_pendingHeader = true;
    }
    // The body is taken whole or not at all. The cast is sound because negative lengths were
    // refused above.
    if (in.Unread() < uint64_t(m_frameLength)) return StreamStep::Wait;
    uint8_t* input = inputBuffer();
    if (m_frameLength) in.PopLen(input, m_frameLength);
    // Cleared before decoding, so the next call starts at a new header.
    m_pendingHeader = false;
    const int decoded = codec.Decode(input, size_t(m_frameLength), CodecBuffer(), kCodecBufferSize);
    if (decoded < 0) {
        Log(LOG_ERROR, "recv data decode error");
        m_failure = "a frame of " + std::to_string(m_frameLength) + " bytes that does not decompress";
        return StreamStep::Failed;
    }
    type = m_frameType;
    length = decoded;
    // Points into the shared buffer, so the body must be used before the next frame is decoded by
    // any reader.
    body = CodecBuffer();
    return StreamStep::Done;
}

}  // namespace ZNet
