// Finds a short printable token whose HashResName is a given value, for test fixtures of
// settings that are known only by the hash of their key.
//   g++ -O2 -std=c++20 -I.. -pthread find_hash_token.cpp ../engine/base/HashResName.cpp -o find_hash_token
//   ./find_hash_token 0xE13514D8 [threads]
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/HashResName.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <hash> [threads]\n", argv[0]);
        return 2;
    }
    const auto target = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0));
    const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
    constexpr int kFirst = 33, kCount = 94;  // '!' .. '~'
    std::atomic<bool> found{false};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker)
        workers.emplace_back([&, worker] {
            char token[8] = {};
            for (int length = 1; length <= 6 && !found; ++length) {
                std::uint64_t total = 1;
                for (int i = 0; i < length; ++i) total *= kCount;
                for (std::uint64_t n = static_cast<std::uint64_t>(worker); n < total && !found;
                     n += static_cast<std::uint64_t>(threads)) {
                    std::uint64_t rest = n;
                    for (int i = 0; i < length; ++i) {
                        token[i] = static_cast<char>(kFirst + rest % kCount);
                        rest /= kCount;
                    }
                    token[length] = 0;
                    if (engine::HashResName(token) == target && !found.exchange(true))
                        std::printf("0x%08X %s\n", target, token);
                }
            }
        });
    for (auto& worker : workers) worker.join();
    return found ? 0 : 1;
}
