// A 64 MiB loopback download through Downloader (its worker, file target, progress hook and
// game-thread completion) against libcurl called directly with the same options into a file.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "network/Downloader.h"
#include "tests/support/TestHttpServer.h"

namespace {

namespace fs = std::filesystem;
// Fetches the same payload two ways from one local test server into files in a temporary folder.
// The Downloader run keeps one object for all iterations and drives the scheduler from the
// benchmark thread until the download's reference is gone. The direct run creates and destroys a
// curl handle each time, so that setup is part of its cost.
constexpr long long kSize = 64ll << 20;

// Constructed on first use and then shared by both benchmarks until the process exits.
zqtest::TestHttpServer& server() {
    static zqtest::TestHttpServer instance;
    return instance;
}

// The size travels in the path, as in /big/67108864/payload.bin.
std::string url() { return server().http() + "/big/" + std::to_string(kSize) + "/payload.bin"; }

fs::path folder() {
    static const fs::path path = [] {
        fs::path made = fs::temp_directory_path() / "zq-download-bench";
        fs::create_directories(made);
        return made;
    }();
    return path;
}

void BM_Downloader(benchmark::State& state) {
    engine::Director* director = engine::Director::getInstance();
    auto* downloader = new engine::network::Downloader();
    for (auto _ : state) {
        // Without this, the size check below could pass on the file left by the previous
        // iteration.
        fs::remove(folder() / "payload.bin");
        engine::network::Downloader::Task task;
        task.url = url();
        task.directory = folder().string();
        // Read before the download starts, so the wait ends when the count is back at this value.
        const int before = downloader->getReferenceCount();
        downloader->PerformDownload(task);
        // The completion step on the game thread drops the download's reference.
        while (downloader->getReferenceCount() > before) {
            // Runs the completion on this thread; the loop relies on it to bring the count down.
            director->getScheduler()->update(0.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (fs::file_size(folder() / "payload.bin") != static_cast<uintmax_t>(kSize)) state.SkipWithError("short");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
    downloader->release();
}

size_t writeFile(char* data, size_t size, size_t count, void* file) {
    // curl expects the number of bytes taken and fails the transfer on a mismatch, while fwrite
    // counts items, hence the multiplication.
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// Zero lets the transfer go on; another value could abort it.
int noProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return 0; }

void BM_CurlDirect(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path path = folder() / "direct.bin";
        FILE* file = std::fopen(path.c_str(), "wb");
        CURL* curl = curl_easy_init();
        char error[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFile);
        // curl calls the progress function only when this option is off.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, noProgress);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        // Together with the next option, gives up when the rate stays below one byte per second
        // for ten seconds.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 10L);
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        // curl copies the string, so the temporary may end with this statement.
        curl_easy_setopt(curl, CURLOPT_URL, url().c_str());
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError(error);
        curl_easy_cleanup(curl);
        // Closing flushes the buffered tail, and it counts in the measured time.
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

// Wall-clock time is used because much of the work happens outside the benchmark thread.
BENCHMARK(BM_Downloader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
