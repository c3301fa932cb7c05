#pragma once
// The engine log file: "EngineLog.txt" by default, or the file the scripts choose, written
// plainly or through a pre-sized memory-mapped file that rotates when nearly full.
// All file work runs on the log worker; calls from other threads post it there and wait.
#include "engine/base/MappedLogFile.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace Common::Detail {

class CLog {
public:
    static constexpr size_t kMaxPath = 259;

    // The engine log, opened on first use (on the log worker).
    static CLog& getInstance();
    virtual ~CLog();

    // Any thread. A path equal to the current one changes nothing at all. mappedSize 0 means
    // the default mapped size.
    void configure(const std::string& path, bool append, bool useMappedFile, uint32_t mappedSize,
                   bool resetRotation);
    // Log worker: closes the files of the log if it was ever made (at exit); later records
    // find no file.
    static void closeIfMade();
    // Log worker. Appends one record (time stamp, the line without its line feeds at the end,
    // "\n"); -1 when no file is open.
    int write(std::string_view line);

    // Log worker.
    void open();
    // Any thread: opens on the log worker (and waits); nothing for an empty path.
    void openOnLogThread();
    void reopen();

    // Log worker (or once the worker is idle).
    const std::string& path() const { return path_; }
    bool usesMappedFile() const { return useMappedFile_; }
    const engine::MappedLogFile& mappedFile() const { return mapped_; }

private:
    CLog() = default;
    void closeFiles();
    void rotateIfFull();

    std::FILE* file_ = nullptr;
    bool append_ = false;
    bool useMappedFile_ = false;
    uint32_t mappedSize_ = 0;
    std::string path_ = "EngineLog.txt";
    engine::MappedLogFile mapped_;
    std::atomic<bool> opened_{false};
    static std::atomic<CLog*> s_instance;
};

}  // namespace Common::Detail
