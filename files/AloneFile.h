#pragma once
// A plain file on disk.
#include <cstdio>
#include <string>

#include "files/File.h"

namespace engine {

class CCAloneFile : public CCRefObject<ICCFile> {
public:
    ~CCAloneFile() override;
    // Refuses paths of 260 characters or more ("AloneFile Open FileName:%s exceed MAX_PATH").
    bool Open(const std::string& path, const char* mode);

    int64_t Read(void* buffer, int64_t n) override;
    int64_t Write(const void* buffer, int64_t n) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    void Close() override;
    // Writes what the stream buffers; false when any write so far failed.
    bool Flush();
    int64_t GetSize() override;
    uint8_t* GetBuffer(bool addNul) override;
    const uint8_t* GetSubBuffer(int64_t offset, int64_t length, int64_t& count) override;
    void ResetMembers() override;

private:
    std::FILE* m_stream = nullptr;
    uint8_t* m_buffer = nullptr;
    int64_t m_size = 0;
};

}  // namespace engine
