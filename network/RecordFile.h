#pragma once
// Record files of server traffic, in two schemes.
//   scheme 0: [5][length kind 3 (4-byte lengths) or 2 (2-byte)][value LE32], then records
//             [cmd][length][payload, each byte scrambled]
//   scheme 1: ['0' + version]["0RW"], then blocks [n LE16][n bytes: one LZO1X-1 record]; a
//             record is [cmd][length: LE16 for version <= 4, else LE32][payload]
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "network/Command.h"

namespace engine::net {

// The largest scheme-1 record before compression, and its block's room for LZO's worst case.
inline constexpr size_t kMaxRecord = 4096;
inline constexpr size_t kMaxRecordBlock = kMaxRecord + kMaxRecord / 16 + 64 + 3;

class CRecordFile {
public:
    ~CRecordFile() { Close(); }
    bool Open(const std::string& path, int version);
    // Nothing when the file is not open; a record above kMaxRecord is skipped with an error line.
    void Write(uint8_t cmd, const std::string& payload);
    void Close();
    bool isOpen() const { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
    int version_ = 0;
};

class CReplayFile {
public:
    // At least 5 bytes with "0RW" at offset 1, else the data is dropped and false.
    bool Open(const std::string& path);
    bool OpenData(std::string data);
    // The next record; id 0 and the data dropped at the end or at a broken block.
    std::unique_ptr<CServerCommand> ReadNext();
    void Drop() {
        data_.clear();
        position_ = 0;
    }
    int version() const { return version_; }

private:
    std::string data_;
    int version_ = 0;
    size_t position_ = 0;
};

// Scheme 0.
bool CreateScheme0File(const std::string& path, int value);
bool AppendScheme0Record(const std::string& path, uint8_t cmd, const std::string& payload);
// The header's value, or -1 (the list is then left empty).
int ParseScheme0(const std::string& bytes, std::deque<std::unique_ptr<CServerCommand>>& out);

}  // namespace engine::net
