/*
 * Gives the image tests a temporary folder that lasts as long as its object, whole-file reading
 * and writing, and little-endian writes for building headers by hand.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>


namespace imagetest {

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/zq_image_XXXXXX";
    _root = ::mkdtemp(pattern);
}

TempDir::~TempDir() {
    // Errors go to ec, since a destructor must not throw.
    std::error_code ec;
    std::filesystem::remove_all(_root, ec);
}

void convert(const std::string& arguments) {
    const std::string command = "convert " + arguments + " 2>&1";
    // A failed ASSERT leaves this helper only; the calling test runs on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string fixturePath(const std::string& name) { return std::string(ZQ_TEST_DATA) + "/image/" + name; }

std::vector<uint8_t> fixture(const std::string& name) {
    std::vector<uint8_t> data = readFile(fixturePath(name));
    EXPECT_FALSE(data.empty()) << name;
    return data;
}

void putU16le(std::vector<uint8_t>& data, size_t offset, unsigned value) {
    // Bounds-checked: the buffer must already be large enough.
    data.at(offset) = static_cast<uint8_t>(value);
    data.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void putU32le(std::vector<uint8_t>& data, size_t offset, uint32_t value) {
    putU16le(data, offset, value & 0xFFFF);
    putU16le(data, offset + 2, value >> 16);
}

}  // namespace imagetest
