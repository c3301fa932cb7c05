// The effect engine's update with 200 live (looping) effects, against the anchor: a loop that
// asks the same 200 sources for their state directly. OpenAL mixes into openal-soft's null
// output, so no sound card is needed.
#include <AL/al.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "tests/audio/SoundFixtures.h"

namespace {

constexpr int kLiveEffects = 200;

// The constructor does the whole setup. folder is declared first, so it exists before the body
// writes into it and is destroyed after sources.
struct LiveEffects {
    audiotest::TempFolder folder;
    std::vector<ALuint> sources;
    LiveEffects() {
        const std::string config = folder.file("alsoft.conf");
        // The temporary stream closes at the end of this statement, so the configuration is on
        // file before OpenAL starts.
        std::ofstream(config) << "[general]\ndrivers = null\n";
        // Must come before InitOpenAL, because openal-soft reads its configuration when it
        // initialises.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        sound::SimpleAudioEngine::InitOpenAL();
        audiotest::writeBytes(folder.file("tone.wav"),
                              audiotest::WaveBuilder()
                                  .chunk("fmt ", audiotest::WaveBuilder::fmt(1, 1, 8000, 16))
                                  .chunk("data", audiotest::WaveBuilder::sine16(800, 8000))
                                  .bytes());
        sound::SimpleAudioEngine& audio = *sound::SimpleAudioEngine::getInstance();
        for (int i = 0; i < kLiveEffects; ++i) {
            const int id = audio.playEffect(folder.file("tone.wav"), true, 1, 0, 1);
            // An effect that did not start adds no source, so a short list tells EngineUpdate that
            // the setup failed.
            if (id > 0) sources.push_back(audio.findPlayingEffect(static_cast<std::uint32_t>(id))->GetSource());
        }
    }
};

// Made on first use and kept for the whole run, so both benchmarks work on the same sources
// whichever comes first.
LiveEffects& live() {
    static LiveEffects effects;
    return effects;
}

void EngineUpdate(benchmark::State& state) {
    LiveEffects& effects = live();
    sound::SimpleAudioEngine& audio = *sound::SimpleAudioEngine::getInstance();
    // After SkipWithError the timing loop below runs no iterations.
    if (effects.sources.size() != kLiveEffects) state.SkipWithError("not all effects started");
    for (auto _ : state) audio.update();
    // The count is checked again after timing: had updates released effects, later iterations
    // would have had less than 200 effects of work.
    if (audio.playingEffectCount() != kLiveEffects) state.SkipWithError("effects were released");
    state.SetItemsProcessed(state.iterations() * kLiveEffects);
}
BENCHMARK(EngineUpdate);

void AnchorQuerySourceStates(benchmark::State& state) {
    LiveEffects& effects = live();
    for (auto _ : state) {
        int playing = 0;
        for (ALuint source : effects.sources) {
            ALint value = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &value);
            // The comparison adds 0 or 1, and the sum gives the queries a result that
            // DoNotOptimize keeps alive.
            playing += value == AL_PLAYING;
        }
        benchmark::DoNotOptimize(playing);
    }
    state.SetItemsProcessed(state.iterations() * kLiveEffects);
}
BENCHMARK(AnchorQuerySourceStates);

}  // namespace
