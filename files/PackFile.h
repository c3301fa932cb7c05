/*
 * Declares a read-only file object: Open has to succeed before the other calls have an entry to
 * work on.
 */
#pragma once
// One entry of a loaded pack, read through the pack manager.
#include <string>

#include "files/File.h"
#include "files/pack/PackReader.h"

namespace engine {

class CCPackFile : public CCRefObject<ICCFile> {
public:
    ~CCPackFile() override;
    bool Open(const std::string& name);

    int64_t Read(void* buffer, int64_t n) override;
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return m_info.readPosition; }
    void Close() override;
    int64_t GetSize() override { return m_info.originalSize; }
    uint8_t* GetBuffer(bool addNul) override;
    // Lets go of the buffer without freeing it: whoever took the pointer from GetBuffer then has
    // to free it, since Close no longer will.
    void ResetMembers() override { m_buffer = nullptr; }

private:
    PackEntryInfo m_info;
    uint8_t* m_buffer = nullptr;
    std::string m_name;
};

}  // namespace engine
