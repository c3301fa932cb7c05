// Per-byte costs of the classic receive path: the keystream XOR against a plain table-driven
// keystream written by hand (and memcpy of the same bytes as the floor), 11-bit LZW decoding against zlib's inflate of the same data, and one idle
// ProcessServerCmd poll (nothing arrived) on a connected loopback socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "network/LZWDecompress.h"
#include "network/NetCipher.h"
#include "network/NetClientBase.h"
#include "network/ProtocolTables.h"
#include "tests/network/LzwEncoder.h"

namespace {

// Measures the classic receive path's costs over one shared buffer size, so the byte rates compare
// directly. Both keystream benchmarks start from the same seeded state, and the hand-written one
// must first match the engine's output on copies of that state. The two decoders unpack the same
// generated text and report a compression ratio beside the speed. The idle poll moves no bytes and
// reports time per call alone.
constexpr size_t kBytes = 64 * 1024;

// Text a game server sends: repeated field names and numbers.
std::string commandText() {
    std::string text;
    // The three fields repeat with periods 97, 13 and 1000, so lines resemble each other without
    // being equal: i = 100 gives role_id=10003, player9 and hp=100.
    for (int i = 0; text.size() < kBytes; ++i)
        text += "role_id=" + std::to_string(10000 + i % 97) + ";name=player" + std::to_string(i % 13) + ";hp=" + std::to_string(i % 1000) + "\n";
    // The last line usually overshoots; it is cut so that both decoders can check for exactly
    // kBytes of output.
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

// The same stream as a skilled engineer would write it plainly: 32 register steps per word from
// four byte tables, the seed's re-mix between 4096-byte blocks, each block's key XORed in.
class HandKeystream {
public:
    // Takes over the engine's state, including the unread rest of its current block, so the output
    // continues at the same byte.
    explicit HandKeystream(const engine::net::NetKeystream& from)
        : reg_(from.reg), used_(from.used), paramA_(from.paramA), paramB_(from.paramB) {
        std::memcpy(block_, from.block, sizeof(block_));
        // A register step is linear under XOR, so 32 steps of a whole word equal the XOR of 32
        // steps of its four bytes taken separately. That is what lets refill replace the steps
        // with four lookups.
        for (int byte = 0; byte < 4; ++byte)
            for (uint32_t value = 0; value < 256; ++value) {
                uint32_t reg = value << (8 * byte);
                // Each step shifts the parity of the tapped bits in at the bottom; after 32 steps
                // none of the starting bits remain in place.
                for (int step = 0; step < 32; ++step) reg = reg << 1 | static_cast<uint32_t>(__builtin_parity(reg & kTaps));
                table_[byte][value] = reg;
            }
    }

    // The position survives between calls, so splitting the data differently gives the same
    // result. With used_ at 4000 and n = 200, it takes 96 bytes, refills, then takes the other
    // 104.
    void xorInto(uint8_t* data, size_t n) {
        while (n > 0) {
            // Refilling waits until a byte is needed: a call that ends on a block edge leaves
            // used_ at 4096 for the next one.
            if (used_ == 4096) refill();
            const size_t take = std::min<size_t>(n, 4096 - used_);
            const auto* key = reinterpret_cast<const uint8_t*>(block_) + used_;
            for (size_t i = 0; i < take; ++i) data[i] ^= key[i];
            data += take;
            n -= take;
            used_ += static_cast<uint32_t>(take);
        }
    }

private:
    static constexpr uint32_t kTaps = engine::net::tables::kFeedbackMask;

    void refill() {
        const auto& m = engine::net::tables::kMixModuli;
        // Forcing the top bit on keeps the dividend at 2^31 or more, even when the register is
        // small.
        uint32_t reg = reg_ | 0x80000000u;
        // One remainder is scaled to the upper half and the other added below it; the unsigned sum
        // wraps modulo 2^32.
        reg = (reg % m[0]) * 65536u + reg % m[1] + paramA_;
        reg |= 0x80000000u;
        reg = (reg % m[2]) * 65536u + reg % m[3] + paramB_;
        // Each word is both key output and the register for the next word, so the order of the
        // block matters.
        for (uint32_t& word : block_)
            word = reg = table_[0][reg & 0xFF] ^ table_[1][reg >> 8 & 0xFF] ^ table_[2][reg >> 16 & 0xFF] ^ table_[3][reg >> 24];
        // A zero last word stays in the block as key, but the next re-mix then starts from
        // kInitialRegister.
        reg_ = reg ? reg : engine::net::tables::kInitialRegister;
        used_ = 0;
    }

    // used_ counts the bytes of block_ already spent, from 0 to 4096, where 4096 means a refill is
    // due.
    uint32_t reg_, used_, paramA_, paramB_;
    // 1024 words are the 4096 bytes that xorInto counts; the two sizes must change together.
    uint32_t block_[1024];
    // Indexed by byte position in the register, lowest first, then by that byte's value.
    uint32_t table_[4][256];
};

void BM_HandKeystreamXor(benchmark::State& state) {
    std::vector<uint8_t> data(kBytes, 0x5A);
    engine::net::NetKeystream receive, send;
    engine::net::NetCipher_SetUp(0x2468ACE1u, receive, send);
    HandKeystream hand(receive);
    {
        // Same bytes as the engine's stream, or the anchor is not the same work.
        std::vector<uint8_t> engineBytes(3 * kBytes + 17, 0x5A), handBytes = engineBytes;
        // Both sides work on copies, so the timed stream is not advanced. The length, 196625
        // bytes, crosses many block edges and ends off a word boundary.
        engine::net::NetKeystream copy = receive;
        engine::net::NetCipher_Xor(copy, engineBytes.data(), engineBytes.size());
        HandKeystream(receive).xorInto(handBytes.data(), handBytes.size());
        if (engineBytes != handBytes) state.SkipWithError("the hand-written keystream differs from the engine's");
    }
    for (auto _ : state) {
        // The stream runs on between passes, so refills are part of the measured time: once
        // running, 65536 bytes need sixteen of them.
        hand.xorInto(data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_HandKeystreamXor);

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(kBytes, 0x5A), to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat memory as observed, so it cannot drop repeated copies of
        // unchanging bytes.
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
        // A new decoder starts each pass because the packed text is decoded from its beginning;
        // its construction is timed too.
        engine::net::CLZWDecompress decoder;
        const int length = decoder.Decompress(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out.data(), out.size());
        if (length != static_cast<int>(kBytes)) state.SkipWithError("LZW round trip failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    // Packed size over plain size, so 0.25 would mean a quarter of the original.
    state.counters["ratio"] = static_cast<double>(packed.size()) / kBytes;
}
BENCHMARK(BM_LzwDecode);

void BM_ZlibInflate(benchmark::State& state) {
    const std::string text = commandText();
    // The worst-case size for the buffer; compress2 replaces it with the actual packed size.
    uLongf packedSize = compressBound(kBytes);
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), kBytes, Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> out(kBytes);
    for (auto _ : state) {
        // uncompress reads this as the output capacity and overwrites it with the decoded length,
        // so it is set again each pass.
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
    // The port was left at zero for bind to choose, so the chosen one is read back before
    // connecting.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    engine::net::CNetClientBase client;
    client.Connect("127.0.0.1", ntohs(address.sin_port));
    // The accepted end stays open and sends nothing, which keeps the polls idle.
    const int peer = ::accept(listener, nullptr, nullptr);
    // Keeps connection setup out of the timed loop.
    while (client.socket()->GetState() == engine::net::CSocket::kConnecting) {
    }
    for (auto _ : state) client.Process();
    if (client.socket()->state() != engine::net::CSocket::kConnected) state.SkipWithError("not connected");
    ::close(peer);
    ::close(listener);
}
BENCHMARK(BM_IdleProcessServerCmd);

}  // namespace
