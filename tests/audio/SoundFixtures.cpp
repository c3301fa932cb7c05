/*
 * Makes sound data for the audio tests and reads back what OpenAL mixed. Tones come from the sox
 * program, hand-built WAVE files from WaveBuilder, which gathers chunks in body_ and puts the RIFF
 * header before them when its bytes are asked for. For playback, a configuration file sends the
 * mixer's output to a WAVE file, whose samples can then be read and their peak measured. That file
 * is found through the ALSOFT_CONF environment variable, so it has to be written before OpenAL
 * reads its settings. Samples and header fields are little-endian throughout.
 */
#include "tests/audio/SoundFixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace audiotest {

namespace fs = std::filesystem;

// mkdtemp replaces the X characters inside the string itself, so it needs a writable one. If it
// fails, the path stays empty and the destructor removes nothing.
TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zq-audio-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

// A failed assertion leaves this function alone; the calling test runs on, marked as failed.
void sox(const std::string& arguments) {
    const std::string command = "sox " + arguments + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The encoding is passed unquoted, so it may hold several sox options. The path stands in single
// quotes and must not contain one.
void makeTone(const std::string& path, double seconds, int rate, int channels, const std::string& encoding) {
    sox("-n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " + encoding + " '" + path +
        "' synth " + std::to_string(seconds) + " sine 440 vol 0.5");
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The low byte comes first: 0x34 0x12 gives 0x1234, and 0x00 0x80 gives -32768. An odd last byte
// is dropped.
std::vector<std::int16_t> samples16(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

// Widened to int before abs, as the 32768 from a sample of -32768 does not fit 16 bits. No samples
// give 0.
int peak(const std::vector<std::int16_t>& samples) {
    int best = 0;
    for (std::int16_t s : samples) best = std::max(best, std::abs(int(s)));
    return best;
}

namespace {
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
}  // namespace

WaveBuilder& WaveBuilder::chunk(const std::string& id, const std::vector<std::uint8_t>& body, bool pad) {
    chunkWithSize(id, static_cast<std::uint32_t>(body.size()), body);
    // The pad byte is not counted in the stated size: a body of 3 bytes states 3 but takes 4.
    // Without pad, the next chunk follows at an odd offset.
    if (pad && body.size() % 2) body_.push_back(0);
    return *this;
}

// The size is written as given, even where it differs from the body's length, so a chunk can claim
// more or less than it holds.
WaveBuilder& WaveBuilder::chunkWithSize(const std::string& id, std::uint32_t statedSize,
                                        const std::vector<std::uint8_t>& body) {
    body_.insert(body_.end(), id.begin(), id.end());
    put32(body_, statedSize);
    body_.insert(body_.end(), body.begin(), body.end());
    return *this;
}

std::vector<std::uint8_t> WaveBuilder::bytes() const {
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    // The 4 counts the WAVE mark. A lone 16-byte fmt chunk takes 24 bytes with its header, so 28
    // is stated in a file of 32.
    put32(out, static_cast<std::uint32_t>(body_.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

std::vector<std::uint8_t> WaveBuilder::fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                           std::uint16_t bits) {
    std::vector<std::uint8_t> out;
    // Bytes per frame: 2 channels of 16 bits give 4, and at a rate of 22050 that makes 88200 bytes
    // a second.
    const std::uint32_t blockAlign = channels * bits / 8;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    return out;
}

std::vector<std::uint8_t> WaveBuilder::extensibleFmt(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate,
                                                     std::uint16_t bits) {
    std::vector<std::uint8_t> out = fmt(0xFFFE, channels, rate, bits);
    // The size of what follows: 2 + 4 + 2 + 14 bytes.
    put16(out, 22);
    put16(out, bits);
    put32(out, channels == 2 ? 3 : 4);
    put16(out, subTag);
    const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), std::begin(guidTail), std::end(guidTail));
    return out;
}

std::vector<std::uint8_t> WaveBuilder::sine16(int count, int amplitude) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i)
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(amplitude * std::sin(i * 0.3))));
    return out;
}

std::string writeOpenAlConfig(const std::string& folder, const std::string& output, bool withDevice) {
    const std::string path = folder + "/alsoft.conf";
    std::ofstream(path) << "[general]\n"
                        << "drivers = " << (withDevice ? "wave" : "no-such-driver") << "\n"
                        << "sample-type = int16\nchannels = stereo\nfrequency = 22050\ndither = false\n"
                        << "[wave]\nfile = " << output << "\n";
    // The variable holds for the whole process, and the last call wins.
    setenv("ALSOFT_CONF", path.c_str(), 1);
    return path;
}

// The folder is made once per process and reused: later calls rewrite the configuration and return
// the same output path.
std::string writeProcessOpenAlConfig(bool withDevice) {
    // Never destroyed: the exit handler below runs after the static destructors registered later.
    static const std::string& folder = *new std::string([] {
        std::string pattern = (fs::temp_directory_path() / "zq-openal-XXXXXX").string();
        std::string made = mkdtemp(pattern.data()) ? pattern : "";
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        });
        return made;
    }());
    const std::string output = folder + "/mixed.wav";
    writeOpenAlConfig(folder, output, withDevice);
    return output;
}

std::vector<std::int16_t> mixedSamples(const std::string& output) {
    const std::vector<std::uint8_t> bytes = readBytes(output);
    // Searches byte by byte from behind the 12-byte RIFF header, not chunk by chunk. The data
    // chunk's size field is skipped unread and everything up to the end of the file is taken; a
    // missing file or chunk gives no samples.
    for (std::size_t i = 12; i + 8 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, "data", 4) == 0)
            return samples16(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(i + 8), bytes.end()));
    }
    return {};
}

}  // namespace audiotest
