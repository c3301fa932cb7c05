// The ZNet cipher per frame: CCrypto::Process (IV from the counter, then AES-128-OFB) beside
// EVP called directly with a fixed IV on the same buffers, the anchor.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

#include "network/ZNetCrypto.h"

namespace {

// Times one cipher call per iteration at three frame sizes, so the fixed cost per frame can be
// told from the cost per byte. The CCrypto run passes a new counter value for each frame, while
// the direct run restarts one OpenSSL context with an IV it changes itself. Keys and buffers are
// prepared before timing begins.
void BM_CCryptoProcess(benchmark::State& state) {
    ZNet::CCrypto crypto;
    crypto.SetKey(0x12345678);
    std::vector<uint8_t> in(size_t(state.range(0)), 0x5A), out(in.size());
    uint32_t counter = 1;
    for (auto _ : state) {
        crypto.Process(ZNet::CCrypto::Send, counter++, out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_EvpOfbDirect(benchmark::State& state) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t iv[16] = {};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_128_ofb(), nullptr, key, iv);
    std::vector<uint8_t> in(size_t(state.range(0)), 0x5A), out(in.size());
    for (auto _ : state) {
        int written = 0;
        // Null cipher and key keep those set before the loop, so only the IV is renewed and the
        // keystream restarts.
        EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, iv);
        EVP_EncryptUpdate(context, out.data(), &written, in.data(), int(in.size()));
        benchmark::DoNotOptimize(out.data());
        // Gives the next frame a different IV; the byte wraps to zero after 255.
        ++iv[0];
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_CCryptoProcess)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_EvpOfbDirect)->Arg(64)->Arg(1024)->Arg(65536);
