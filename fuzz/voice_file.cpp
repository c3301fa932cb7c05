// Voice files of every form back to AMR bytes, and AMR bytes to WAVE in memory, the first
// byte choosing how much output room the buffer decoder gets.
#include <string>
#include <vector>

#include "audio/AmrCodec.h"
#include "audio/VoiceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    std::vector<std::uint8_t> amr;
    if (sound::restoreAmrBytes(file, "voice.zqa", amr) == 0) {
        std::vector<std::uint8_t> wave;
        sound::amrToWave(amr, wave);
    }
    if (size > 0) {
        std::vector<std::uint8_t> out(sound::kVoiceWaveHeaderBytes + 320u * data[0]);
        std::size_t written = 0;
        sound::AMRBufferToWAVEBuffer(data + 1, size - 1, out.data(), out.size(), &written);
    }
    return 0;
}
