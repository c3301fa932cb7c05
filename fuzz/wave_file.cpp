// WAVE files: the chunk walk and the PCM, IMA ADPCM and MS ADPCM decoders (no OpenAL).
#include <string>

#include "audio/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound::WaveChunks chunks;
    bool empty = false;
    std::string error;
    if (sound::parseWaveChunks(data, size, chunks, empty, error) == sound::kWaveOk && !empty) {
        sound::PcmSound pcm;
        sound::decodeWavePcm(chunks, pcm, error);
    }
    return 0;
}
