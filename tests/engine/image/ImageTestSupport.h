#pragma once
// Shared helpers of the image tests: a temporary folder, fixtures made by
// ImageMagick, committed fixtures, and the error lines a call logs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/ImageDevice.h"
#include "tests/support/CapturedErrors.h"

namespace imagetest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string path(const std::string& name) const { return (_root / name).string(); }

private:
    std::filesystem::path _root;
};

// Runs ImageMagick's convert with the arguments; the test fails when it does.
void convert(const std::string& arguments);

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& data);
// A committed fixture of tests/data/image.
std::vector<uint8_t> fixture(const std::string& name);
std::string fixturePath(const std::string& name);

// Sets the device answers for one test and gives the configuration's back after it.
class DeviceCaps {
public:
    explicit DeviceCaps(const engine::ImageDeviceCaps& caps) : caps_(caps) { engine::overrideImageDeviceCaps(&caps_); }
    ~DeviceCaps() { engine::overrideImageDeviceCaps(nullptr); }
    DeviceCaps(const DeviceCaps&) = delete;
    DeviceCaps& operator=(const DeviceCaps&) = delete;

private:
    engine::ImageDeviceCaps caps_;
};

void putU16le(std::vector<uint8_t>& data, size_t offset, unsigned value);
void putU32le(std::vector<uint8_t>& data, size_t offset, uint32_t value);

}  // namespace imagetest
