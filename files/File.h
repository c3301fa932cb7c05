#pragma once
// The file interface every resource read goes through, and the reference count its objects share.
#include <atomic>
#include <cstdint>

namespace engine {

class ICCRefObject {
public:
    virtual ~ICCRefObject() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
};

class ICCFile : public ICCRefObject {
public:
    // Copies up to n bytes from the position and advances it; the count copied.
    virtual int64_t Read(void* buffer, int64_t n) = 0;
    virtual int64_t Write(const void* buffer, int64_t n) = 0;
    // origin 0 from the start, 1 from the position, 2 from the end.
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual void Close() = 0;
    virtual int64_t GetSize() = 0;
    // The whole content in one malloc'd buffer owned by the object, with a zero byte behind it.
    virtual uint8_t* GetBuffer(bool addNul) = 0;
    virtual const uint8_t* GetSubBuffer(int64_t offset, int64_t length, int64_t& count) {
        count = 0;
        return nullptr;
    }
    // Forgets the content buffer without freeing it: whoever took it with GetBuffer owns it now.
    virtual void ResetMembers() = 0;
};

// A new object has one holder, its creator; the last Release destroys it.
template <class Interface>
class CCRefObject : public Interface {
public:
    void AddRef() override { m_count.fetch_add(1); }
    void Release() override {
        if (m_count.fetch_sub(1) == 0) delete this;
    }

private:
    std::atomic<int32_t> m_count{0};
};

// Seek rule of in-memory contents: out-of-range results are clamped to [0, size].
int64_t clampedSeek(int64_t position, int64_t size, int64_t offset, int origin);
// Copies from an in-memory content at `position`, advancing it; 0 at or past the end.
int64_t readFromMemory(const uint8_t* content, int64_t size, int64_t& position, void* buffer, int64_t n);

}  // namespace engine
