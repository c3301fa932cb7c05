// Loading 1,000 animation-set files with the file cache off (the header, three blocks with
// attributes, states, nested actions and a child block each: nodes made, actions built; plain
// nodes, so no picture is looked up), then releasing them,
// against the anchor: a loader written by hand for these files that builds the same set node,
// nodes and actions through the same kit calls, checked field by field against the set
// loader's trees before it is timed.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "animset/AnimFileCache.h"
#include "animsetnode/AnimSet.h"
#include "bench/animsetnode/HandSetLoader.h"
#include "bench/animsetnode/SameSetTree.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"

namespace engine::extension {
namespace {

constexpr int kFiles = 1000;

std::string block(int type, const std::string& name, const std::string& lead) {
    const std::string lines = "AnimType " + std::to_string(type) + "\nState " + name + "\nSheets\nArgs hero/" + name +
                              ".png\nBlend 0\nVisible 1\nPos 10 20\nScale 1 1\nRot 0\nOpacity 255\nSize 0 0\n"
                              "Anchor 0.5 0.5\nZ 1\nAnimExColor 255 200 100\nAnimAction\n\tState Run\n\t\tSequence\n"
                              "\t\t\tMoveBy 0.5 10 0\n\t\t\tFadeTo 0.5 128\n\t\t\tActionEnd\n\tState Idle\n"
                              "\t\tRepeatForever\n\t\t\tRotateBy 1 90\n\tDelayTime 1\nEnd\n";
    std::string out;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at) + 1;
        out += lead + lines.substr(at, end - at);
        at = end;
    }
    return out;
}

std::string setText(int index) {
    std::string text = "Version 0.4\nName set " + std::to_string(index) + "\nRect 0 0 64 64 32 32\nRC 1 1\n\n";
    for (int i = 0; i < 3; ++i) {
        text += block(0, "part" + std::to_string(i), "");
        text += block(0, "child" + std::to_string(i), "\t");
        text += "\n\n";  // the ends of the child's and the block's attached lists
    }
    return text;
}

const std::vector<std::string>& setFiles() {
    static const std::vector<std::string> paths = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "anim-set-load-bench";
        std::filesystem::create_directories(folder);
        std::vector<std::string> out;
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = (folder / ("set" + std::to_string(i) + ".ani")).string();
            std::ofstream(path, std::ios::binary) << setText(i);
            out.push_back(path);
        }
        return out;
    }();
    return paths;
}

// What a frame's end does with the objects let go: the pool drained, the released deleted.
void releaseFrame() {
    PoolManager::getInstance()->getCurrentPool()->clear();
    getDeleteQueue().purge();
}

void BM_LoadSetFiles(benchmark::State& state) {
    const std::vector<std::string>& paths = setFiles();
    AnimFileCache::instance().setCapacity(0);
    std::size_t animations = 0;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            CAnimSet* set = CAnimSet::create();
            set->initWithFile(path, 0);
            animations += set->getAnims().size();
        }
        releaseFrame();
    }
    // Three top-level animations per file: a failed load would show here.
    state.counters["anims/file"] = static_cast<double>(animations) / (static_cast<double>(state.iterations()) * kFiles);
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kFiles), benchmark::Counter::kIsIterationInvariantRate);
}

// Every file built both ways and compared; empty when all are the same.
std::string handDifference() {
    const std::vector<std::string>& paths = setFiles();
    std::string difference;
    for (std::size_t i = 0; difference.empty() && i < paths.size(); ++i) {
        CAnimSet* loaded = CAnimSet::create();
        loaded->initWithFile(paths[i], 0);
        bench::HandSet hand;
        if (!bench::loadHandSet(paths[i], hand)) difference = "the hand loader refused " + paths[i];
        else if (std::string d = bench::setTreeDifference(*loaded, hand); !d.empty()) difference = paths[i] + ": " + d;
    }
    releaseFrame();
    return difference;
}

void BM_HandLoadSetFiles(benchmark::State& state) {
    const std::vector<std::string>& paths = setFiles();
    AnimFileCache::instance().setCapacity(0);
    if (const std::string difference = handDifference(); !difference.empty())
        return state.SkipWithError(("the hand-built sets differ from the loaded ones: " + difference).c_str());
    std::vector<bench::HandSet> sets;
    sets.reserve(paths.size());
    std::size_t animations = 0;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            sets.emplace_back();
            bench::loadHandSet(path, sets.back());
            animations += sets.back().anims.size();
        }
        sets.clear();
        releaseFrame();
    }
    state.counters["anims/file"] = static_cast<double>(animations) / (static_cast<double>(state.iterations()) * kFiles);
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kFiles), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_HandLoadSetFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSetFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine::extension
