#pragma once
// An encrypted loose file: "ZQ", a zero byte, the mode, original and stored sizes, the payload.
#include <string>

#include "files/File.h"

namespace engine {

inline constexpr int kEncryptHeaderSize = 12;

class CCEncryptFile : public CCRefObject<ICCFile> {
public:
    ~CCEncryptFile() override;
    // 1 when decoded, -1 when the file is not an encrypted loose file, 0 when it is one but unusable.
    int Open(const std::string& path);

    int64_t Read(void* buffer, int64_t n) override;
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return m_position; }
    void Close() override;
    int64_t GetSize() override { return m_size; }
    uint8_t* GetBuffer(bool) override { return m_content; }
    void ResetMembers() override;

private:
    uint8_t* m_content = nullptr;
    int64_t m_size = 0;
    int64_t m_position = 0;
};

}  // namespace engine
