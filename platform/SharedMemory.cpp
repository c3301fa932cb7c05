#include "platform/SharedMemory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ByteCopy.h"

namespace engine::platform {
namespace {

uint32_t load32(const unsigned char* at)
{
    uint32_t value;
    memcpy(&value, at, 4);
    return value;
}

void store32(unsigned char* at, uint32_t value) { memcpy(at, &value, 4); }

}  // namespace

std::string sharedMemoryObjectName(std::string_view mappingName)
{
    std::string name = "/";
    for (char c : mappingName) {
        if (c == '/')
            name += "%2F";
        else if (c == '%')
            name += "%25";
        else
            name += c;
    }
    return name;
}

namespace {

// The backing file, at least size bytes long; -1 when it cannot be opened or grown.
int openBackingFile(const std::string& path, size_t size)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 ||
                    (static_cast<size_t>(info.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

bool storeThrough(int fd, const unsigned char* view, size_t size)
{
    return fd < 0 || pwrite(fd, view, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace

SharedMemoryStatus SharedMemoryWriter::create(std::string_view mappingName, int64_t payloadSize,
                                              const std::string& backingFile)
{
    destroy();
    size_t size = kSharedMemoryDefaultSize;
    if (payloadSize != kSharedMemoryDefaultPayload) {
        if (payloadSize < 0 || payloadSize > kSharedMemoryMaxPayload)
            return SharedMemoryStatus::TooLarge;
        size = static_cast<size_t>(payloadSize) + kSharedMemoryHeader;
    }
    std::string objectName = sharedMemoryObjectName(mappingName);
    const int file = backingFile.empty() ? -1 : openBackingFile(backingFile, size);
    if (!backingFile.empty() && file < 0)
        return SharedMemoryStatus::SystemError;

    bool created = true;
    int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0);
    }
    if (fd < 0) {
        if (file >= 0)
            ::close(file);
        return SharedMemoryStatus::SystemError;
    }
    struct stat info {};
    bool usable = fstat(fd, &info) == 0 &&
                  (created ? ftruncate(fd, static_cast<off_t>(size)) == 0
                           : info.st_uid == geteuid() && static_cast<size_t>(info.st_size) == size);
    void* view = usable ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    // A block made here starts as the file holds it; one shared with another process keeps its bytes.
    if (view != MAP_FAILED && created && file >= 0 && pread(file, view, size, 0) < 0) {
        munmap(view, size);
        view = MAP_FAILED;
    }
    if (view == MAP_FAILED) {
        if (created)
            shm_unlink(objectName.c_str());
        if (file >= 0)
            ::close(file);
        return SharedMemoryStatus::SystemError;
    }
    m_file = file;
    m_objectName = std::move(objectName);
    m_view = static_cast<unsigned char*>(view);
    m_size = size;
    m_created = created;
    return SharedMemoryStatus::Ok;
}

SharedMemoryStatus SharedMemoryWriter::write(uint32_t id, std::string_view payload)
{
    if (!m_view)
        return SharedMemoryStatus::NoView;
    if (id == 0)
        return SharedMemoryStatus::BadId;
    if (payload.size() + kSharedMemoryHeader > m_size)
        return SharedMemoryStatus::TooLarge;
    memset(m_view, 0, m_size);
    store32(m_view, kSharedMemoryMagic);
    store32(m_view + 4, id);
    store32(m_view + 8, static_cast<uint32_t>(payload.size()));
    copyBytes(m_view + kSharedMemoryPayloadOffset, payload.data(), payload.size());
    return storeThrough(m_file, m_view, m_size) ? SharedMemoryStatus::Ok : SharedMemoryStatus::SystemError;
}

void SharedMemoryWriter::destroy()
{
    if (!m_view)
        return;
    munmap(m_view, m_size);
    // The creator removes the name; readers that mapped it keep their view.
    if (m_created)
        shm_unlink(m_objectName.c_str());
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_view = nullptr;
    m_size = 0;
    m_created = false;
    m_objectName.clear();
}

SharedMemoryStatus readSharedMemory(std::string_view mappingName, uint32_t id, std::string& payload)
{
    payload.clear();
    if (id == 0)
        return SharedMemoryStatus::BadId;
    int fd = shm_open(sharedMemoryObjectName(mappingName).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return SharedMemoryStatus::NoView;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(kSharedMemoryHeader)) {
        ::close(fd);
        return SharedMemoryStatus::NoView;
    }
    size_t size = static_cast<size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return SharedMemoryStatus::NoView;
    const auto* view = static_cast<const unsigned char*>(mapped);

    SharedMemoryStatus status = SharedMemoryStatus::Ok;
    uint32_t storedId = load32(view + 4);
    uint64_t storedSize = load32(view + 8);
    if (load32(view) != kSharedMemoryMagic)
        status = SharedMemoryStatus::BadMagic;
    else if (storedId == 0 || storedId != id)
        status = SharedMemoryStatus::BadId;
    else if (storedSize + kSharedMemoryPayloadOffset > size)
        status = SharedMemoryStatus::TooLarge;
    else {
        const char* data = reinterpret_cast<const char*>(view + kSharedMemoryPayloadOffset);
        payload.assign(data, strnlen(data, storedSize));
    }
    munmap(mapped, size);
    return status;
}

}  // namespace engine::platform
