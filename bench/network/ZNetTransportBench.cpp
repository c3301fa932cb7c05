// The transport's bulk cost: a megabyte sent through a connected client to the test server
// over loopback (RUP on UDP and on TCP, Process in a loop), a megabyte the server sends taken
// by the client in packets as a script takes them, beside a hand-written client
// sending the same packets to the same server (the anchor) and a raw TCP loopback copy of the
// same bytes (the floor), and the session byte buffer's write-and-read beside memcpy.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "network/RUPBuffer.h"
#include "network/RUPPacket.h"
#include "network/ZNetCodec.h"
#include "network/ZNetCrypto.h"
#include "network/ZNetScheme.h"
#include "network/ZNetClient.h"
#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"
#include "tests/network/ZNetPeer.h"

namespace {

constexpr size_t kBulk = 1 << 20;
constexpr size_t kPiece = 1024;

struct Sink : ZNet::ConnectionSink {
    int state = 0;
    uint64_t received = 0;
    void OnConnected() override { state = 1; }
    void OnRecv(const uint8_t*, size_t length) override { received += length; }
    void OnDisconnected() override { state = -1; }
};

void BM_RUPThroughput(benchmark::State& state) {
    ZNet::Init();
    ZNet::SetLibraryLogFunc(nullptr);
    ZNet::SetFileLogFunc(nullptr);
    const bool tcp = state.range(0) != 0;
    ZNet::testing::ZNetPeer::Options options;
    options.tcp = tcp;
    ZNet::testing::ZNetPeer peer(options);
    Sink sink;
    ZNet::CCSConnectClient client(&sink);
    client.Connect(peer.host(), peer.port(), tcp);
    while (sink.state == 0) client.Process(0);
    if (sink.state != 1) {
        state.SkipWithError("no connection");
        return;
    }
    const std::vector<uint8_t> body(60000, 0x42);
    uint64_t target = peer.streamBytes();
    for (auto _ : state) {
        for (size_t sent = 0; sent < kBulk; sent += body.size()) {
            client.Send(body.data(), int(body.size()));
            target += body.size() + 5;
        }
        while (peer.streamBytes() < target && sink.state == 1) client.Process(0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBulk));
}
BENCHMARK(BM_RUPThroughput)->Arg(0)->Arg(1)->ArgNames({"tcp"})->UseRealTime()->Unit(benchmark::kMillisecond);

// The receiving side over TCP: the server's megabyte in packets of 1 KB reaches the client's
// sink; the raw TCP copy below is its floor.
void BM_RUPReceive(benchmark::State& state) {
    ZNet::Init();
    ZNet::SetLibraryLogFunc(nullptr);
    ZNet::SetFileLogFunc(nullptr);
    ZNet::testing::ZNetPeer peer(ZNet::testing::ZNetPeer::Options{});
    Sink sink;
    ZNet::CCSConnectClient client(&sink);
    client.Connect(peer.host(), peer.port(), true);
    while (sink.state == 0) client.Process(0);
    if (sink.state != 1) {
        state.SkipWithError("no connection");
        return;
    }
    const std::string body(kPiece, 'r');
    for (auto _ : state) {
        const uint64_t target = sink.received + kBulk;
        for (size_t sent = 0; sent < kBulk; sent += kPiece) peer.sendFrame(1, body);
        while (sink.received < target && sink.state == 1) client.Process(0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBulk));
}
BENCHMARK(BM_RUPReceive)->UseRealTime()->Unit(benchmark::kMillisecond);

// The anchor: the same megabyte through a plain TCP loopback connection to a reading thread.
void BM_RawTcpLoopback(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(listener, 1);
    const int writer = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(writer, reinterpret_cast<sockaddr*>(&address), length);
    const int reader = ::accept(listener, nullptr, nullptr);
    std::atomic<uint64_t> received{0};
    std::thread drain([&] {
        std::vector<char> buffer(65536);
        for (ssize_t got; (got = ::recv(reader, buffer.data(), buffer.size(), 0)) > 0;) received += uint64_t(got);
    });
    const std::vector<char> body(60000, 0x42);
    uint64_t target = 0;
    for (auto _ : state) {
        for (size_t sent = 0; sent < kBulk; sent += body.size()) {
            for (size_t at = 0; at < body.size();) at += size_t(::send(writer, body.data() + at, body.size() - at, 0));
            target += body.size();
        }
        while (received.load() < target) std::this_thread::yield();
    }
    ::shutdown(writer, SHUT_WR);
    drain.join();
    ::close(writer);
    ::close(reader);
    ::close(listener);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBulk));
}
BENCHMARK(BM_RawTcpLoopback)->UseRealTime()->Unit(benchmark::kMillisecond);

// The anchor: what a skilled engineer writes for the same work by hand. The same handshake with
// the same test server, the same frames enciphered by the session cipher, cut into the same
// kind of 252-byte RUP data packets under the same 1024-packet window, through a UDP or TCP
// loopback socket: a window's packets go out in one sendmmsg (UDP) or one send (TCP), the
// acknowledgements come back by recvmmsg or recv.
class HandRupClient {
public:
    HandRupClient(bool tcp, int port) : m_tcp(tcp) {
        m_fd = ::socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
        m_server.sin_family = AF_INET;
        m_server.sin_port = htons(uint16_t(port));
        m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (tcp) {
            const int on = 1;
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server);
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    ~HandRupClient() { ::close(m_fd); }

    // Hello, its answer and the server's seed block; false when they do not come.
    bool Connect() {
        uint8_t body[6] = {};
        ZNet::WriteLE32(body, 1);
        body[4] = 1;
        uint8_t* packet = m_ring[0].data();
        m_sizes[0] = ZNet::BuildRUPPacket({ZNet::RUP_HELLO, 0, 6, kKey, 0, 0, kWindow}, body, 0, packet);
        m_nextSn = 1;
        sendPackets(0, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_keyed && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{m_fd, POLLIN, 0};
            ::poll(&fd, 1, 10);
            receive();
        }
        return m_keyed;
    }

    // One frame: its header and the enciphered body onto the stream.
    void Frame(const uint8_t* data, size_t length) {
        const size_t at = m_stream.size();
        m_stream.resize(at + 5 + length);
        ZNet::WriteLE32(m_stream.data() + at, uint32_t(length));
        m_stream[at + 4] = 1;
        m_crypto.Process(ZNet::CCrypto::Send, m_counter++, m_stream.data() + at + 5, data, length);
    }

    // Sends the stream under the window until every packet is out.
    void Flush() {
        size_t at = 0;
        while (at < m_stream.size()) {
            const uint32_t first = m_nextSn;
            const uint32_t now = uint32_t(nowMs());
            while (at < m_stream.size() && m_nextSn - m_acked <= kWindow) {
                const size_t piece = std::min(m_stream.size() - at, ZNet::kRUPMaxPayload);
                const ZNet::RUPHeader header{ZNet::RUP_DATA, 0, uint16_t(piece), m_token, m_nextSn, m_theirs, now};
                const uint32_t slot = m_nextSn % kWindow;
                m_sizes[slot] = ZNet::BuildRUPPacket(header, m_stream.data() + at, kKey, m_ring[slot].data());
                at += piece;
                ++m_nextSn;
            }
            if (m_nextSn != first) sendPackets(first, m_nextSn);
            receive();
            if (m_nextSn - m_acked > kWindow) {
                pollfd fd{m_fd, POLLIN, 0};
                ::poll(&fd, 1, 1);
            }
        }
        m_stream.clear();
    }

    // Acknowledgements as they come, so the server's answers do not pile up.
    void Drain() { receive(); }

private:
    static constexpr uint32_t kKey = 0x13572468u;
    static constexpr uint32_t kWindow = 1024;
    static constexpr size_t kBatch = 64;

    static uint64_t nowMs() {
        using namespace std::chrono;
        return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    void sendPackets(uint32_t from, uint32_t to) {
        if (m_tcp) {
            m_out.clear();
            for (uint32_t sn = from; sn != to; ++sn)
                m_out.insert(m_out.end(), m_ring[sn % kWindow].data(), m_ring[sn % kWindow].data() + m_sizes[sn % kWindow]);
            for (size_t at = 0; at < m_out.size();) {
                const ssize_t sent = ::send(m_fd, m_out.data() + at, m_out.size() - at, MSG_NOSIGNAL);
                if (sent > 0) {
                    at += size_t(sent);
                } else {
                    pollfd fd{m_fd, POLLOUT | POLLIN, 0};
                    ::poll(&fd, 1, 1);
                    receive();
                }
            }
            return;
        }
        mmsghdr messages[kBatch];
        iovec pieces[kBatch];
        while (from != to) {
            unsigned count = 0;
            for (; count < kBatch && from + count != to; ++count) {
                const uint32_t slot = (from + count) % kWindow;
                pieces[count] = {m_ring[slot].data(), m_sizes[slot]};
                messages[count] = {};
                messages[count].msg_hdr.msg_name = &m_server;
                messages[count].msg_hdr.msg_namelen = sizeof m_server;
                messages[count].msg_hdr.msg_iov = &pieces[count];
                messages[count].msg_hdr.msg_iovlen = 1;
            }
            const int sent = ::sendmmsg(m_fd, messages, count, MSG_NOSIGNAL);
            if (sent > 0) {
                from += uint32_t(sent);
            } else {
                pollfd fd{m_fd, POLLOUT, 0};
                ::poll(&fd, 1, 1);
            }
        }
    }

    void receive() {
        if (m_tcp) {
            for (;;) {
                const size_t at = m_in.size();
                m_in.resize(at + 65536);
                const ssize_t got = ::recv(m_fd, m_in.data() + at, 65536, 0);
                m_in.resize(at + size_t(std::max<ssize_t>(got, 0)));
                if (got <= 0) break;
            }
            size_t at = 0;
            while (m_in.size() - at >= ZNet::kRUPMinPacket) {
                const size_t size = ZNet::kRUPMinPacket + (m_in[at + 2] | m_in[at + 3] << 8);
                if (size > m_in.size() - at) break;
                onPacket(m_in.data() + at);
                at += size;
            }
            m_in.erase(m_in.begin(), m_in.begin() + ptrdiff_t(at));
            return;
        }
        constexpr unsigned kCount = 32;
        uint8_t buffers[kCount][ZNet::kRUPMaxPacket];
        mmsghdr messages[kCount] = {};
        iovec pieces[kCount];
        for (unsigned i = 0; i < kCount; ++i) {
            pieces[i] = {buffers[i], sizeof buffers[i]};
            messages[i].msg_hdr.msg_iov = &pieces[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        for (int got; (got = ::recvmmsg(m_fd, messages, kCount, MSG_DONTWAIT, nullptr)) > 0;)
            for (int i = 0; i < got; ++i)
                if (messages[i].msg_len >= ZNet::kRUPMinPacket) onPacket(buffers[i]);
    }

    void onPacket(const uint8_t* packet) {
        const ZNet::RUPHeader h = ZNet::ReadRUPHeader(packet);
        const uint8_t* payload = packet + ZNet::kRUPHeaderSize;
        if (h.type == ZNet::RUP_HELLO_ACK) m_token = h.token;
        if (h.type == ZNet::RUP_DATA_ACK) {
            const uint32_t inOrder = ZNet::ReadLE32(payload + 4);
            if (int32_t(inOrder - m_acked) > 0) m_acked = inOrder;
            return;
        }
        if (h.sn == m_theirs + 1) ++m_theirs;
        if (h.type == ZNet::RUP_DATA && !m_keyed && h.length >= 6) {
            const uint32_t seed = ZNet::ReadLE32(payload) ^ ZNet::Scheme::kSeedMask;
            m_crypto.SetKey(ZNet::CClientCodec::TransformSeed(payload[5], seed));
            m_keyed = true;
        }
    }

    bool m_tcp;
    int m_fd = -1;
    sockaddr_in m_server{};
    ZNet::CCrypto m_crypto{true};
    bool m_keyed = false;
    uint32_t m_counter = 1;
    uint32_t m_token = 0;
    uint32_t m_nextSn = 0;
    uint32_t m_acked = 0;                // the server holds ours up to here in order
    uint32_t m_theirs = uint32_t(-1);  // the server's, in order
    std::vector<std::array<uint8_t, ZNet::kRUPMaxPacket>> m_ring = std::vector<std::array<uint8_t, ZNet::kRUPMaxPacket>>(kWindow);
    std::vector<size_t> m_sizes = std::vector<size_t>(kWindow);
    std::vector<uint8_t> m_stream, m_out, m_in;
};

void BM_HandRUPThroughput(benchmark::State& state) {
    const bool tcp = state.range(0) != 0;
    ZNet::testing::ZNetPeer::Options options;
    options.tcp = tcp;
    ZNet::testing::ZNetPeer peer(options);
    HandRupClient client(tcp, peer.port());
    if (!client.Connect()) return state.SkipWithError("no connection");
    const std::vector<uint8_t> body(60000, 0x42);
    uint64_t target = peer.streamBytes();
    for (auto _ : state) {
        for (size_t sent = 0; sent < kBulk; sent += body.size()) {
            client.Frame(body.data(), body.size());
            target += body.size() + 5;
        }
        client.Flush();
        while (peer.streamBytes() < target) client.Drain();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBulk));
}
BENCHMARK(BM_HandRUPThroughput)->Arg(0)->Arg(1)->ArgNames({"tcp"})->UseRealTime()->Unit(benchmark::kMillisecond);

// A session's stream bytes: written in 1 KiB pieces, read back in 5-byte headers and bodies
// as the frame reader does.
void BM_RUPBufferCopy(benchmark::State& state) {
    ZNet::CRUPBuffer buffer((1024 / 3) * 256);
    std::vector<uint8_t> in(kPiece, 0x33), out(kPiece);
    for (auto _ : state) {
        for (size_t done = 0; done < 64 * kPiece; done += kPiece) buffer.Write(in.data(), in.size());
        for (size_t done = 0; done < 64 * kPiece; done += kPiece) {
            buffer.PopLen(out.data(), 5);
            buffer.PopLen(out.data(), int(kPiece - 5));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 64 * int64_t(kPiece));
}
BENCHMARK(BM_RUPBufferCopy);

// The anchor: memcpy of the same bytes in and out of a flat buffer.
void BM_MemcpyCopy(benchmark::State& state) {
    std::vector<uint8_t> in(kPiece, 0x33), out(kPiece), flat(64 * kPiece);
    for (auto _ : state) {
        for (size_t done = 0; done < flat.size(); done += kPiece) std::memcpy(flat.data() + done, in.data(), kPiece);
        for (size_t done = 0; done < flat.size(); done += kPiece) {
            std::memcpy(out.data(), flat.data() + done, 5);
            std::memcpy(out.data(), flat.data() + done + 5, kPiece - 5);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flat.size()));
}
BENCHMARK(BM_MemcpyCopy);

}  // namespace

BENCHMARK_MAIN();
