/*
 * Plays a server endpoint on one thread that loops through step(): poll, accept or read, then
 * acknowledge and send. Received bytes pass from onBytes, which cuts them into packets, to
 * onPacket, which checks and orders them, and on to deliver and parseFrames, which leaves
 * deciphered frames in m_frames. The other way, test calls append to m_outStream and pump() cuts
 * it into packets once a hello has been answered. Test threads and the peer thread meet under
 * m_mutex or through atomics. Frames are enciphered when queued, so one queued before the hello
 * goes out in plain form.
 */
#include "ZNetPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "network/RUPPacket.h"
#include "network/ZNetCodec.h"
#include "network/ZNetScheme.h"

namespace ZNet::testing {
namespace {

uint64_t nowMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    WriteLE32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}

constexpr uint32_t kServerToken = 0x5EC0DE11u;
// Limit on unacknowledged packets unless ignoreWindow is set: with 390 outstanding, pump() takes
// at most 10 payloads' worth from the stream.
constexpr size_t kInFlight = 400;

}  // namespace

ZNetPeer::ZNetPeer(Options options) : m_options(std::move(options)) {
    const int family = m_options.ipv6 ? AF_INET6 : AF_INET;
    const int fd = ::socket(family, m_options.tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    // The accepting side's buffers, as a game server sets them.
    const int buffer = 2097152;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    // Zeroed, so the bind asks for port 0 and the system picks a free one; getsockname below reads
    // back which.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (m_options.ipv6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(address);
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        length = sizeof a;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(address);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof a;
    }
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(m_options.ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                  : reinterpret_cast<sockaddr_in&>(address).sin_port);
    // With TCP, m_socket stays -1 until step() accepts a client; with UDP the one socket serves
    // from the start.
    if (m_options.tcp) {
        ::listen(fd, 4);
        m_listener = fd;
    } else {
        m_socket = fd;
    }
    // Started last, because the thread reads the sockets and options without a lock.
    m_thread = std::thread([this] { run(); });
}

// Joins before closing, so the thread can't be using a descriptor that is already closed. A
// negative descriptor was never opened or was closed by a reset.
ZNetPeer::~ZNetPeer() {
    m_stop = true;
    m_thread.join();
    if (m_socket >= 0) ::close(m_socket);
    if (m_listener >= 0) ::close(m_listener);
}

// Returns a copy, since the peer thread may append to m_frames as soon as the lock is released.
std::vector<PeerFrame> ZNetPeer::frames() {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

size_t ZNetPeer::frameCount() {
    std::lock_guard lock(m_mutex);
    return m_frames.size();
}

uint64_t ZNetPeer::streamBytes() {
    std::lock_guard lock(m_mutex);
    return m_streamBytes;
}

uint64_t ZNetPeer::streamSent() {
    std::lock_guard lock(m_mutex);
    return m_streamSent;
}

uint64_t ZNetPeer::streamQueued() {
    std::lock_guard lock(m_mutex);
    return m_outStream.size();
}

std::string ZNetPeer::offered() {
    std::lock_guard lock(m_mutex);
    return m_offered;
}

// Compresses first and enciphers the result; the length field counts the coded body without the
// type byte, so a 3-byte uncompressed body makes an 8-byte frame. The caller holds m_mutex until
// the frame is queued, because m_sendCounter advances per enciphered frame and the stream has to
// keep that order.
std::string ZNetPeer::encodeFrame(uint8_t type, const std::string& body, bool compress) {
    std::string coded = body;
    if (compress && m_options.compress == 1) coded = m_lzw12.encode(body);
    if (compress && m_options.compress > 1) coded = m_lzw.encode(body);
    if (m_keyed)
        m_crypto.Process(CCrypto::Send, m_sendCounter++, reinterpret_cast<uint8_t*>(coded.data()),
                         reinterpret_cast<const uint8_t*>(coded.data()), coded.size());
    return le32(uint32_t(coded.size())) + char(type) + coded;
}

void ZNetPeer::sendFrame(uint8_t type, const std::string& body, bool compress) {
    std::lock_guard lock(m_mutex);
    m_outStream += encodeFrame(type, body, compress);
}

void ZNetPeer::sendStream(const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    m_outStream += bytes;
}

// Kept apart from m_outStream and sent by step() ahead of a close or reset taken in the same pass,
// so bytes given just before close() still go out first. Without a connected client they are
// dropped.
void ZNetPeer::sendTransport(const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    m_rawOut += bytes;
}

// Leaves a request for the peer thread, which owns the sockets. A later request replaces one not
// yet taken, and with UDP or before a client is accepted the request is used up without effect.
void ZNetPeer::reset() {
    std::lock_guard lock(m_mutex);
    m_resetRequest = 1;
}

void ZNetPeer::close() {
    std::lock_guard lock(m_mutex);
    m_resetRequest = 2;
}

void ZNetPeer::run() {
    while (!m_stop) step();
}

void ZNetPeer::step() {
    // After a reset both descriptors are -1, which poll ignores, so the call just waits. The 2 ms
    // timeout also keeps resends and queued data moving while the client is quiet.
    pollfd fd{m_socket >= 0 ? m_socket : m_listener, POLLIN, 0};
    ::poll(&fd, 1, 2);
    if (m_socket < 0 && m_listener >= 0 && (fd.revents & POLLIN)) {
        m_socket = ::accept(m_listener, nullptr, nullptr);
        return;
    }
    int request = 0;
    std::string raw;
    {
        std::lock_guard lock(m_mutex);
        // Swapping leaves 0 and an empty string behind, so each request acts once. The lock ends
        // before transmit, which can block on a full TCP connection.
        std::swap(request, m_resetRequest);
        raw.swap(m_rawOut);
    }
    if (!raw.empty()) transmit(raw);
    if (request == 2 && m_socket >= 0 && m_options.tcp) {
        ::shutdown(m_socket, SHUT_WR);  // an orderly end: the client reads the end of the stream
        return;
    }
    if (request && m_socket >= 0 && m_options.tcp) {
        {
            // Lingering for zero seconds makes close() send a reset instead of an orderly end. The
            // listener goes too, so the client can't connect again.
            linger hard{1, 0};
            ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        ::close(m_socket);
        m_socket = -1;
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    if (m_socket < 0) return;
    if (fd.revents & POLLIN) {
        uint8_t buffer[65536];
        // The bound lets acknowledgements and pump() run even under a steady flow; MSG_DONTWAIT
        // ends the loop earlier once the socket is drained.
        for (int i = 0; i < 256; ++i) {
            sockaddr_storage from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = ::recvfrom(m_socket, buffer, sizeof buffer, MSG_DONTWAIT,
                                           reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got == 0 && m_options.tcp) m_clientClosed = true;
            if (got <= 0) break;
            // Muted input is still read, so the client's sends don't stall on full buffers, but it
            // brings no new acknowledgement.
            if (m_muted) continue;
            // Taken from each datagram, so replies follow the client if its address changes.
            if (!m_options.tcp) m_udpPeer.assign(reinterpret_cast<const char*>(&from), fromLength);
            onBytes(buffer, size_t(got));
        }
    }
    // One acknowledgement covers the whole batch just read.
    if (m_ackDue) sendAck();
    pump();
}

void ZNetPeer::onBytes(const uint8_t* data, size_t size) {
    if (!m_options.tcp) {
        size_t at = 0;
        while (size - at >= kRUPMinPacket) {
            // The payload length sits low byte first in bytes 2 and 3, and kRUPMinPacket is the
            // size with an empty payload: bytes 2C 01 add 300. A datagram may hold several
            // packets; an incomplete tail is dropped.
            const size_t packet = kRUPMinPacket + (data[at + 2] | data[at + 3] << 8);
            if (packet > size - at) break;
            onPacket(data + at, packet);
            at += packet;
        }
        return;
    }
    // A TCP read can end inside a packet, so the unfinished tail stays in m_tcpIn for the next
    // read.
    m_tcpIn.append(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    while (m_tcpIn.size() - at >= kRUPMinPacket) {
        const auto* p = reinterpret_cast<const uint8_t*>(m_tcpIn.data()) + at;
        const size_t packet = kRUPMinPacket + (p[2] | p[3] << 8);
        if (packet > m_tcpIn.size() - at) break;
        onPacket(p, packet);
        at += packet;
    }
    m_tcpIn.erase(0, at);
}

void ZNetPeer::onPacket(const uint8_t* packet, size_t size) {
    const RUPHeader h = ReadRUPHeader(packet);
    // The hello carries the key for later check words, so it is itself checked with key 0. A
    // packet that fails the check is dropped without an acknowledgement.
    const uint32_t key = h.type == RUP_HELLO ? 0 : m_key;
    if (ReadLE32(packet + kRUPHeaderSize + h.length) != RUPCheckWord(packet, key)) return;
    if (h.flags & kRUPResent) ++m_resendsSeen;
    const uint8_t* payload = packet + kRUPHeaderSize;
    switch (h.type) {
    case RUP_HELLO: {
        // A repeated hello needs no second answer: the hello-ack sits in m_unacked, and over UDP
        // pump() resends it until acknowledged.
        if (m_helloSeen || !m_options.answerHello) return;
        m_key = h.token;
        m_token = kServerToken;
        {
            std::lock_guard lock(m_mutex);
            m_offered.assign(reinterpret_cast<const char*>(payload + 6), payload[5]);
        }
        m_helloSeen = true;
        sendRing(RUP_HELLO_ACK, le32(m_options.pingInterval));
        if (!m_options.noSeed) {
            std::string seed;
            if (!m_options.wrapped.empty()) {
                // The seed field is zero here, and the block's length has one byte, which allows
                // up to 255 bytes.
                seed = le32(0) + char(m_options.compress) + char(255) + char(m_options.wrapped.size()) + m_options.wrapped;
            } else {
                seed = le32(m_options.seed ^ Scheme::kSeedMask) + char(m_options.compress) + char(m_options.cipher);
            }
            std::lock_guard lock(m_mutex);
            // Goes in front because a test may have queued stream bytes before the hello, and the
            // client has to read the seed block first.
            m_outStream.insert(0, seed);
        }
        std::lock_guard lock(m_mutex);
        // The key comes from the options' seed in both forms; the wrapped block itself is not read
        // here.
        m_crypto.SetKey(CClientCodec::TransformSeed(m_options.cipher, m_options.seed));
        m_keyed = true;
        return;
    }
    case RUP_DATA:
    case RUP_PING:
    case RUP_PING_REPLY_ACK: {
        // The signed difference survives wrap-around: 2 against 0xFFFFFFFF gives 3, so it is
        // newer. Duplicates aren't stored again but still set m_ackDue, which lets a client whose
        // acknowledgement was lost stop resending.
        if (int32_t(h.sn - m_inOrder) > 0) m_held.emplace(h.sn, std::make_pair(h.type, std::string(reinterpret_cast<const char*>(payload), h.length)));
        m_ackDue = true;
        // Delivers the run without gaps: with 4 in order and 6 and 7 held, the arrival of 5
        // delivers 5, 6 and 7.
        while (!m_held.empty() && m_held.begin()->first == m_inOrder + 1) {
            auto node = m_held.extract(m_held.begin());
            // Advanced before deliver, since a ping reply sent from there carries m_inOrder as its
            // acknowledgement.
            ++m_inOrder;
            deliver(node.mapped().first, reinterpret_cast<const uint8_t*>(node.mapped().second.data()),
                    node.mapped().second.size());
        }
        break;
    }
    case RUP_PATH_PROBE: sendControl(RUP_PATH_PROBE_REPLY, h.sn, h.ack, "", h.time); break;
    default: break;
    }
    // Every client packet carries what it holds in order of ours.
    const uint32_t acked = h.type == RUP_DATA_ACK ? ReadLE32(payload + 4) : h.ack;
    // Acknowledgements are cumulative: 5 releases 3, 4 and 5, and the loop stops at the first
    // later packet.
    for (auto it = m_unacked.begin(); it != m_unacked.end() && int32_t(acked - it->first) >= 0;) it = m_unacked.erase(it);
}

void ZNetPeer::deliver(uint8_t type, const uint8_t* payload, size_t length) {
    if (type == RUP_PING) {
        ++m_pings;
        // The reply repeats the ping's first 12 bytes with our clock over the last four, then adds
        // three words, 24 bytes in all.
        std::string reply(reinterpret_cast<const char*>(payload), 12);
        const uint32_t now = uint32_t(nowMs());
        WriteLE32(reinterpret_cast<uint8_t*>(reply.data()) + 8, now);
        reply += le32(now) + le32(now) + le32(0);
        sendRing(RUP_PING_REPLY, reply);
        return;
    }
    if (type != RUP_DATA) return;
    m_clientStream.append(reinterpret_cast<const char*>(payload), length);
    {
        std::lock_guard lock(m_mutex);
        m_streamBytes += length;
    }
    parseFrames();
}

void ZNetPeer::parseFrames() {
    while (m_clientStream.size() >= 5) {
        const uint32_t length = ReadLE32(reinterpret_cast<const uint8_t*>(m_clientStream.data()));
        // A partial frame waits for more data: length 3 needs 8 bytes, so 7 buffered bytes stay
        // put.
        if (m_clientStream.size() < 5 + size_t(length)) return;
        PeerFrame frame{uint8_t(m_clientStream[4]), m_clientStream.substr(5, length)};
        m_clientStream.erase(0, 5 + size_t(length));
        std::lock_guard lock(m_mutex);
        if (m_keyed)
            m_crypto.Process(CCrypto::Receive, m_recvCounter++, reinterpret_cast<uint8_t*>(frame.body.data()),
                             reinterpret_cast<const uint8_t*>(frame.body.data()), frame.body.size());
        m_frames.push_back(std::move(frame));
    }
}

// Sends outside the data sequence: nothing enters m_unacked, so a lost packet isn't resent. Time 0
// means the current clock.
void ZNetPeer::sendControl(uint8_t type, uint32_t sn, uint32_t ack, const std::string& payload, uint32_t time) {
    uint8_t packet[kRUPMaxPacket];
    const RUPHeader header{type, 0, uint16_t(payload.size()), m_token, sn, ack, time ? time : uint32_t(nowMs())};
    const size_t size = BuildRUPPacket(header, reinterpret_cast<const uint8_t*>(payload.data()), m_key, packet);
    transmit(std::string(reinterpret_cast<char*>(packet), size));
}

// Takes the next sequence number and keeps the sealed bytes in m_unacked until the client
// acknowledges them.
void ZNetPeer::sendRing(uint8_t type, const std::string& payload) {
    uint8_t packet[kRUPMaxPacket];
    const uint32_t sn = m_nextSn++;
    const RUPHeader header{type, 0, uint16_t(payload.size()), m_token, sn, m_inOrder, uint32_t(nowMs())};
    const size_t size = BuildRUPPacket(header, reinterpret_cast<const uint8_t*>(payload.data()), m_key, packet);
    std::string bytes(reinterpret_cast<char*>(packet), size);
    m_unacked[sn] = {bytes, nowMs(), false};
    transmit(bytes);
}

void ZNetPeer::transmit(const std::string& packet) {
    if (m_socket < 0) return;
    if (m_options.tcp) {
        size_t at = 0;
        while (at < packet.size()) {
            const ssize_t sent = ::send(m_socket, packet.data() + at, packet.size() - at, MSG_NOSIGNAL);
            // An error other than these two abandons the rest of the packet without a report.
            if (sent <= 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return;
            }
            at += size_t(sent);
        }
    } else if (!m_udpPeer.empty()) {
        ::sendto(m_socket, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(m_udpPeer.data()),
                 socklen_t(m_udpPeer.size()));
    }
}

void ZNetPeer::sendAck() {
    m_ackDue = false;
    static uint32_t count = 0;
    // Bit i: the packet after the in-order one by i + 1 is held.
    uint16_t bitmap = 0;
    // With 4 in order and 6 and 7 held, bits 1 and 2 are set, giving 0x06.
    for (uint32_t i = 0; i < 8; ++i)
        if (m_held.count(m_inOrder + 1 + i)) bitmap = uint16_t(bitmap | 1u << i);
    const std::string body = le32(m_inOrder) + le32(m_inOrder) + char(bitmap & 0xFF) + char(bitmap >> 8);
    sendControl(RUP_DATA_ACK, ++count, m_inOrder, body);
}

void ZNetPeer::pump() {
    if (!m_helloSeen) return;
    const uint64_t now = nowMs();
    if (!m_options.tcp)
        for (auto& [sn, out] : m_unacked)
            if (now - out.sentAt > 80) {
                // Byte 1 holds the flags, which the check word covers, so the packet has to be
                // sealed again after the change.
                out.bytes[1] = char(out.bytes[1] | kRUPResent);
                SealRUPPacket(reinterpret_cast<uint8_t*>(out.bytes.data()), m_key);
                out.sentAt = now;
                transmit(out.bytes);
            }
    std::string chunk;
    {
        std::lock_guard lock(m_mutex);
        // Growing the limit with m_unacked leaves room for 4096 payloads on each pass, whatever
        // the client acknowledges.
        const size_t inFlight = m_options.ignoreWindow ? m_unacked.size() + 4096 : kInFlight;
        const size_t room = m_unacked.size() < inFlight ? (inFlight - m_unacked.size()) * kRUPMaxPayload : 0;
        chunk = m_outStream.substr(0, room);
        m_outStream.erase(0, chunk.size());
        m_streamSent += chunk.size();
    }
    for (size_t at = 0; at < chunk.size(); at += kRUPMaxPayload) sendRing(RUP_DATA, chunk.substr(at, kRUPMaxPayload));
}

}  // namespace ZNet::testing
