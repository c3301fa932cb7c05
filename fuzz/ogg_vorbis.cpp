// Ogg Vorbis from memory through libvorbisfile and the memory reader, then the join.
#include "audio/OggDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound::PcmBlock block;
    if (sound::OggAnalyzer::decode(data, size, block) == 0) sound::joinPcmPieces(block);
    return 0;
}
