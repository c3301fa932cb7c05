// Per-byte costs of the classic receive path: the keystream XOR against memcpy of the same
// bytes, 11-bit LZW decoding against zlib's inflate of the same data, and one idle
// ProcessServerCmd poll (nothing arrived) on a connected loopback socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "network/LZWDecompress.h"
#include "network/NetCipher.h"
#include "network/NetClientBase.h"
#include "tests/network/LzwEncoder.h"

namespace {

constexpr size_t kBytes = 64 * 1024;

// Text a game server sends: repeated field names and numbers.
std::string commandText() {
    std::string text;
    for (int i = 0; text.size() < kBytes; ++i)
        text += "role_id=" + std::to_string(10000 + i % 97) + ";name=player" + std::to_string(i % 13) + ";hp=" + std::to_string(i % 1000) + "\n";
    text.resize(kBytes);
    return text;
}

void BM_KeystreamXor(benchmark::State& state) {
    std::vector<uint8_t> data(kBytes, 0x5A);
    engine::net::NetKeystream receive, send;
    engine::net::NetCipher_SetUp(0x2468ACE1u, receive, send);
    for (auto _ : state) {
        engine::net::NetCipher_Xor(receive, data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_KeystreamXor);

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(kBytes, 0x5A), to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_Memcpy);

void BM_LzwDecode(benchmark::State& state) {
    const std::string text = commandText();
    engine::net::testing::LzwEncoder encoder;
    const std::string packed = encoder.encode(text);
    std::vector<uint8_t> out(kBytes + 1024);
    for (auto _ : state) {
        engine::net::CLZWDecompress decoder;
        const int length = decoder.Decompress(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out.data(), out.size());
        if (length != static_cast<int>(kBytes)) state.SkipWithError("LZW round trip failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    state.counters["ratio"] = static_cast<double>(packed.size()) / kBytes;
}
BENCHMARK(BM_LzwDecode);

void BM_ZlibInflate(benchmark::State& state) {
    const std::string text = commandText();
    uLongf packedSize = compressBound(kBytes);
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), kBytes, Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> out(kBytes);
    for (auto _ : state) {
        uLongf length = kBytes;
        if (uncompress(out.data(), &length, packed.data(), packedSize) != Z_OK || length != kBytes)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    state.counters["ratio"] = static_cast<double>(packedSize) / kBytes;
}
BENCHMARK(BM_ZlibInflate);

void BM_IdleProcessServerCmd(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    engine::net::CNetClientBase client;
    client.Connect("127.0.0.1", ntohs(address.sin_port));
    const int peer = ::accept(listener, nullptr, nullptr);
    while (client.socket()->GetState() == engine::net::CSocket::kConnecting) {
    }
    for (auto _ : state) client.Process();
    if (client.socket()->state() != engine::net::CSocket::kConnected) state.SkipWithError("not connected");
    ::close(peer);
    ::close(listener);
}
BENCHMARK(BM_IdleProcessServerCmd);

}  // namespace
