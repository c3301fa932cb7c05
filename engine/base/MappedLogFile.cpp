/*
 * Writes log records straight into a file mapped into memory, so a record costs a copy and no
 * write call. open sizes, reserves and maps the file, and a step that fails goes through fail,
 * which puts the object back into its closed state. write advances the position and raises the
 * full flag but does not rotate: the owner checks isFull, asks nextRotationName for a path and
 * opens that.
 */
#include "engine/base/MappedLogFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ByteCopy.h"

namespace engine {

bool MappedLogFile::open(const std::string& path, uint32_t size) {
    if (view_) {
        std::printf("file already open \n");
        return false;
    }
    path_ = path;
    capacity_ = size;
    full_ = false;
    error_ = false;  // an earlier failure must not mark this open as failed
    // Size 0 must keep the existing content, so it neither creates nor truncates.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (size != 0 ? O_CREAT | O_TRUNC : 0), 0644);
    if (fd_ < 0) return fail("failed opening file");
    if (size != 0 && ::ftruncate(fd_, off_t(size)) != 0) return fail("failed setting file size");
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return fail("failed querying file size");
    mappedSize_ = uint64_t(info.st_size);
    if (mappedSize_ == 0) return fail("failed create mapping");
    // Pages of a mapping that the disk has no room for fault (SIGBUS) when first written: the
    // space is reserved now, while the failure can still be answered.
    if (const int error = ::posix_fallocate(fd_, 0, off_t(mappedSize_)); error != 0) {
        if (size != 0) static_cast<void>(::ftruncate(fd_, 0));
        errno = error;
        return fail("failed reserving file space");
    }
    void* view = ::mmap(nullptr, size_t(mappedSize_), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) return fail("failed mapping view");
    view_ = static_cast<uint8_t*>(view);
    return true;
}

bool MappedLogFile::fail(const char* reason) {
    const int savedErrno = errno;
    if (fd_ >= 0) ::close(fd_);
    errno = savedErrno;
    resetFields();
    // Set after resetFields, which clears the flag.
    error_ = true;
    std::printf("%s \n", reason);
    std::fflush(stdout);
    return false;
}

// Leaves rotationCounter_ and rotationBase_ alone, so the numbering goes on when a full file is
// closed and the next one opened.
void MappedLogFile::resetFields() {
    view_ = nullptr;
    fd_ = -1;
    error_ = false;
    mappedSize_ = 0;
    path_.clear();
    capacity_ = 0;
    full_ = false;
    position_ = highWater_ = 0;
}

void MappedLogFile::close() {
    bool failed = false;
    if (view_ && ::munmap(view_, size_t(mappedSize_)) != 0) failed = true;
    if (fd_ >= 0 && ::close(fd_) != 0) failed = true;
    if (failed) std::printf("failed closing mapped file");
    resetFields();
}

void MappedLogFile::write(const void* data, uint32_t length) {
    if (!view_) return;
    const uint64_t room = mappedSize_ > position_ ? mappedSize_ - position_ : 0;
    // With 10 bytes of room a 25-byte record keeps its first 10, and the position stops at the
    // mapped size.
    const auto n = uint32_t(std::min<uint64_t>(length, room));
    highWater_ = std::max(highWater_, position_ + n);
    copyBytes(view_ + position_, data, n);
    position_ = uint32_t(std::min<uint64_t>(uint64_t(position_) + length, highWater_));
    // Computed in 64 bits, since capacity times 9 can overflow 32. At 716800 the flag is set once
    // the position exceeds 645120.
    if (uint64_t(capacity_) * 9 / 10 < position_) full_ = true;
}

void MappedLogFile::writeLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    write(line.data(), uint32_t(std::min<size_t>(line.size(), UINT32_MAX)));
}

std::string MappedLogFile::nextRotationName() {
    // Fixed at the first call, or names would pile up as a__temp0__temp1.txt. That call must come
    // before close, which clears path_.
    if (rotationBase_.empty()) rotationBase_ = path_;
    const size_t slash = rotationBase_.find_last_of("/\\");
    // Searching after the last slash skips dots in folder names: logs.d/a.tar.gz gives
    // logs.d/a__temp0.tar.gz.
    const size_t dot = rotationBase_.find('.', slash == std::string::npos ? 0 : slash + 1);
    const std::string stem = rotationBase_.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : rotationBase_.substr(dot);
    return stem + "__temp" + std::to_string(rotationCounter_++) + extension;
}

void MappedLogFile::resetRotation() {
    rotationCounter_ = 0;
    rotationBase_.clear();
}

}  // namespace engine
