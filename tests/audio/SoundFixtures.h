#pragma once
// Sound files for the audio tests, made with sox or by hand, and openal-soft's wave-file output
// selected through its configuration, so sound is mixed without a sound card and read back.
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// A fresh temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs sox with the arguments (a shell word list); fails the test when it fails.
void sox(const std::string& arguments);
// A 440 Hz tone of the given length made by sox; `encoding` is sox's output options
// ("-b 16", "-b 8", "-e ima-adpcm" ...). The output name decides the file type.
void makeTone(const std::string& path, double seconds, int rate, int channels, const std::string& encoding);

std::vector<std::uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// 16-bit little-endian samples of a byte block.
std::vector<std::int16_t> samples16(const std::vector<std::uint8_t>& bytes);
// The largest absolute sample.
int peak(const std::vector<std::int16_t>& samples);

// Builds RIFF/WAVE files chunk by chunk (sizes as given, pad bytes as asked).
class WaveBuilder {
public:
    WaveBuilder& chunk(const std::string& id, const std::vector<std::uint8_t>& body, bool pad = true);
    // A chunk whose stated size differs from its body.
    WaveBuilder& chunkWithSize(const std::string& id, std::uint32_t statedSize, const std::vector<std::uint8_t>& body);
    std::vector<std::uint8_t> bytes() const;

    // A plain 16-byte fmt body.
    static std::vector<std::uint8_t> fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                         std::uint16_t bits);
    // A 40-byte extensible fmt body with the sub-format's tag.
    static std::vector<std::uint8_t> extensibleFmt(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate,
                                                   std::uint16_t bits);
    static std::vector<std::uint8_t> sine16(int count, int amplitude);

private:
    std::vector<std::uint8_t> body_;
};

// Writes an openal-soft configuration that mixes stereo 16-bit at 22050 Hz into `output`
// (driver "wave"), or that names no usable driver, and points ALSOFT_CONF at it. Must run
// before the process's first OpenAL call.
std::string writeOpenAlConfig(const std::string& folder, const std::string& output, bool withDevice = true);
// The same for OpenAL in this process, which reads its configuration once, at its first call:
// the configuration and its wave file live in one folder kept until the process ends, so every
// test of the program mixes into the same file (answered), and a test without a device runs in
// a fresh process.
std::string writeProcessOpenAlConfig(bool withDevice = true);

// The samples after the "data" chunk header of the wave writer's file as far as written.
std::vector<std::int16_t> mixedSamples(const std::string& output);

}  // namespace audiotest
