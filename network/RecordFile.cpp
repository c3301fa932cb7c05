/*
 * Writes and reads recordings of server commands in two formats. CRecordFile appends separately
 * compressed blocks and CReplayFile hands them back one at a time from memory, so a damaged
 * recording plays up to the damage. The scheme 0 functions work on uncompressed, scrambled
 * records: the file is created with its head, records are appended by reopening it, and the parser
 * takes the whole content or nothing. Lengths in both formats are little-endian.
 */
#include "network/RecordFile.h"

#include <lzo/lzo1x.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/base/Log.h"
#include "engine/image/LoadRecord.h"
#include "files/FileUtils.h"
#include "network/ProtocolTables.h"

namespace engine::net {
namespace {

// Checked by ParseScheme0. A 2-byte length cannot exceed 65535, so the limit matters only for
// files with 4-byte lengths.
constexpr size_t kMaxScheme0Payload = 65536;

// LZO must be initialised before use. The static does it once, on the first call, and a failure is
// remembered, after which writes do nothing and reads report the end.
bool lzoReady() {
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// Lowest byte first: 300 in two bytes becomes 2C 01. Bits above the given width are dropped.
void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Does no bounds check, so callers make sure that at + bytes lies within the string. It starts
// from the highest byte and shifts, so 2C 01 gives 1 * 256 + 44 = 300.
uint32_t getLittleEndian(const std::string& in, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(in[at + i]);
    return value;
}

// The stream keeps what it was given until it closes: only the close tells whether it reached the file.
bool closedWhole(std::ofstream& file) {
    file.close();
    return !file.fail();
}

}  // namespace

// Closes a recording still open, so the object can be reused. Version 4 starts the file with
// "40RW".
bool CRecordFile::Open(const std::string& path, int version) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        logError("CRecordFile fopen(\"%s\", \"wb\") error:%d", path.c_str(), errno);
        return false;
    }
    version_ = version & 0xFF;
    const char head[4] = {static_cast<char>('0' + version_), '0', 'R', 'W'};
    // A head that did not reach the file (a full disk) is no recording to report.
    if (std::fwrite(head, 1, sizeof(head), file_) != sizeof(head) || std::fflush(file_) != 0) {
        logError("CRecordFile writing the head of \"%s\" error:%d", path.c_str(), errno);
        Close();
        return false;
    }
    return true;
}

void CRecordFile::Write(uint8_t cmd, const std::string& payload) {
    if (!file_ || !lzoReady()) return;
    std::string record(1, static_cast<char>(cmd));
    // The width depends on the version and must match the choice in ReadNext. The limit below
    // includes this header, so a payload can have 4093 bytes up to version 4 and 4091 after it.
    putLittleEndian(record, static_cast<uint32_t>(payload.size()), version_ <= 4 ? 2 : 4);
    record += payload;
    if (record.size() > kMaxRecord) {
        logError("ERROR: record of command %d is %zu bytes, more than a record holds; not written", cmd, record.size());
        return;
    }
    // Two bytes for the block length, then room for incompressible data, which LZO makes larger.
    // The worst case is 4096 + 256 + 64 + 3 = 4419 bytes, so the packed length fits 16 bits.
    std::vector<uint8_t> block(2 + kMaxRecordBlock);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packed = 0;
    if (lzo1x_1_compress(reinterpret_cast<const uint8_t*>(record.data()), record.size(), block.data() + 2, &packed,
                         work.data()) != LZO_E_OK)
        return;
    block[0] = static_cast<uint8_t>(packed);
    block[1] = static_cast<uint8_t>(packed >> 8);
    // A block cut short ends a replay there, so the blocks before it still play.
    if (std::fwrite(block.data(), 1, 2 + packed, file_) != 2 + packed || std::fflush(file_) != 0)
        logError("CRecordFile writing a record of command %d error:%d", cmd, errno);
}

void CRecordFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool CReplayFile::Open(const std::string& path) {
    Data data;
    {
        // The braces end this object's life once the file is read, before the data is checked.
        LoadRecord record("CReplayFile::Open:" + path + "\n");
        data = FileUtils::getInstance()->getDataFromFile(path);
    }
    // An unreadable file takes the same path as bad content: OpenData drops any earlier replay and
    // returns false.
    if (data.isNull()) return OpenData({});
    return OpenData(std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize()));
}

bool CReplayFile::OpenData(std::string data) {
    // The size test comes first, as compare would throw if offset 1 were past the end.
    if (data.size() < 5 || data.compare(1, 3, "0RW") != 0) {
        Drop();
        return false;
    }
    data_ = std::move(data);
    version_ = static_cast<uint8_t>(data_[0]) - '0';
    position_ = 4;
    return true;
}

// Each block is decompressed alone. In version 4 a record 07 02 00 61 62 yields command 7: the
// length 2 is read at offset 1 and the payload "ab" starts at offset 3.
std::unique_ptr<CServerCommand> CReplayFile::ReadNext() {
    // Dropping the data makes the end final: later calls find no bytes and return the same empty
    // command.
    auto end = [this] {
        Drop();
        return std::make_unique<CServerCommand>();
    };
    if (!lzoReady() || position_ + 2 > data_.size()) return end();
    const size_t packed = getLittleEndian(data_, position_, 2);
    // Written as a subtraction from the size, which cannot wrap because the test above proved that
    // the two length bytes are there.
    if (packed > data_.size() - position_ - 2) return end();
    std::string record(kMaxRecord, '\0');
    // Goes in as the buffer's capacity and comes out as the unpacked length. The safe decompressor
    // fails instead of writing past it, so a block that unpacks to more than kMaxRecord ends the
    // replay.
    lzo_uint length = record.size();
    const int status = lzo1x_decompress_safe(reinterpret_cast<const uint8_t*>(data_.data()) + position_ + 2, packed,
                                             reinterpret_cast<uint8_t*>(record.data()), &length, nullptr);
    const int lengthBytes = version_ <= 4 ? 2 : 4;
    // The record must hold at least its command and length; this also keeps the substr below from
    // throwing.
    if (status != LZO_E_OK || length < static_cast<lzo_uint>(1 + lengthBytes)) return end();
    position_ += 2 + packed;
    record.resize(length);
    const size_t payloadLength = getLittleEndian(record, 1, lengthBytes);
    // A length beyond what the block held reads what is there.
    std::string payload = record.substr(1 + lengthBytes, payloadLength);
    return std::make_unique<CServerCommand>(static_cast<uint8_t>(record[0]), std::move(payload));
}

// Truncates an existing file. Negative values are stored as 0, because ParseScheme0 returns -1 for
// failure.
bool CreateScheme0File(const std::string& path, int value) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    std::string head = {5, 3};
    putLittleEndian(head, static_cast<uint32_t>(value < 0 ? 0 : value), 4);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    return closedWhole(file);
}

// CreateScheme0File has to come first: append mode would create a missing file without a head,
// which ParseScheme0 refuses.
bool AppendScheme0Record(const std::string& path, uint8_t cmd, const std::string& payload) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file) return false;
    std::string record(1, static_cast<char>(cmd));
    putLittleEndian(record, static_cast<uint32_t>(payload.size()), 4);
    for (char byte : payload) record.push_back(static_cast<char>(tables::scrambleRecordByte(static_cast<uint8_t>(byte))));
    std::error_code sizeError;
    // The size before the write is the point to cut back to. If it cannot be read, no cut is made.
    const auto recorded = std::filesystem::file_size(path, sizeError);
    file.write(record.data(), static_cast<std::streamsize>(record.size()));
    if (closedWhole(file)) return true;
    // A record cut short would fail the whole file's replay: the records before it stay readable.
    if (!sizeError) std::filesystem::resize_file(path, recorded, sizeError);
    return false;
}

// A file with only the head is valid and gives an empty list. For 05 03 0A 00 00 00 07 02 00 00 00
// and two payload bytes, the value is 10, the length 2 is read at offset 7, the payload starts at
// 11, and the loop ends at 13.
int ParseScheme0(const std::string& bytes, std::deque<std::unique_ptr<CServerCommand>>& out) {
    out.clear();
    if (bytes.size() < 6 || bytes[0] != 5 || (bytes[1] != 2 && bytes[1] != 3)) {
        logError("Failed!Replay file is not a valid file!");
        return -1;
    }
    const int lengthBytes = bytes[1] == 3 ? 4 : 2;
    const int value = static_cast<int>(getLittleEndian(bytes, 2, 4));
    size_t at = 6;
    while (at < bytes.size()) {
        if (bytes.size() - at < static_cast<size_t>(1 + lengthBytes)) {
            out.clear();
            return -1;
        }
        const uint8_t cmd = static_cast<uint8_t>(bytes[at]);
        const size_t length = getLittleEndian(bytes, at + 1, lengthBytes);
        at += 1 + lengthBytes;
        // The position is already past the record's header, which the check above showed to be
        // present, so the subtraction cannot wrap.
        if (length > kMaxScheme0Payload || length > bytes.size() - at) {
            out.clear();
            return -1;
        }
        std::string payload = bytes.substr(at, length);
        for (char& byte : payload) byte = static_cast<char>(tables::unscrambleRecordByte(static_cast<uint8_t>(byte)));
        out.push_back(std::make_unique<CServerCommand>(cmd, std::move(payload)));
        at += length;
    }
    return value;
}

}  // namespace engine::net
