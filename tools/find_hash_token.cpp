// Finds short tokens whose HashResName are given values, for test fixtures of settings that are
// known only by the hash of their key. All hashes are searched in one pass over the tokens, shortest
// first. Tokens are letters, digits and '_' only, so they survive every text reader (no separators)
// and C++ string literals unchanged.
//   g++ -O2 -std=c++20 -I.. -pthread find_hash_token.cpp ../engine/base/HashResName.cpp -o find_hash_token
//   ./find_hash_token [-j threads] 0xE13514D8 [0x...]...
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/HashResName.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
constexpr int kCount = sizeof(kAlphabet) - 1;

}  // namespace

int main(int argc, char** argv) {
    int threads = 8;
    std::vector<std::uint32_t> targets;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) threads = std::max(1, std::atoi(argv[++i]));
        else targets.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 0)));
    }
    if (targets.empty()) {
        std::fprintf(stderr, "usage: %s [-j threads] <hash> [hash]...\n", argv[0]);
        return 2;
    }
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    std::vector<std::atomic<bool>> found(targets.size());
    std::atomic<std::size_t> remaining{targets.size()};
    std::mutex output;

    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker)
        workers.emplace_back([&, worker] {
            char token[8] = {};
            for (int length = 1; length <= 7 && remaining > 0; ++length) {
                std::uint64_t total = 1;
                for (int i = 0; i < length; ++i) total *= kCount;
                for (std::uint64_t n = static_cast<std::uint64_t>(worker); n < total && remaining > 0;
                     n += static_cast<std::uint64_t>(threads)) {
                    std::uint64_t rest = n;
                    for (int i = 0; i < length; ++i) {
                        token[i] = kAlphabet[rest % kCount];
                        rest /= kCount;
                    }
                    token[length] = 0;
                    const std::uint32_t hash = engine::HashResName(token);
                    auto it = std::lower_bound(targets.begin(), targets.end(), hash);
                    if (it == targets.end() || *it != hash) continue;
                    if (found[std::size_t(it - targets.begin())].exchange(true)) continue;
                    --remaining;
                    std::lock_guard<std::mutex> lock(output);
                    std::printf("0x%08X %s\n", hash, token);
                    std::fflush(stdout);
                }
            }
        });
    for (auto& worker : workers) worker.join();
    return remaining == 0 ? 0 : 1;
}
