// The transport's bulk cost: a megabyte sent through a connected client to the test server
// over loopback (RUP on UDP and on TCP, Process in a loop) beside a raw TCP loopback copy of
// the same bytes, and the session byte buffer's write-and-read beside memcpy.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "network/RUPBuffer.h"
#include "network/ZNetClient.h"
#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"
#include "tests/network/ZNetPeer.h"

namespace {

constexpr size_t kBulk = 1 << 20;
constexpr size_t kPiece = 1024;

struct Sink : ZNet::ConnectionSink {
    int state = 0;
    void OnConnected() override { state = 1; }
    void OnRecv(const uint8_t*, size_t) override {}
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
