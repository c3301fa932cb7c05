#include "engine/base/LogFile.h"

#include "engine/base/Log.h"
#include "engine/base/LogFileText.h"
#include "platform/CrashInfo.h"

#include <cstdio>

namespace Common::Detail {

std::atomic<CLog*> CLog::s_instance{nullptr};

CLog& CLog::getInstance() {
    // Built without opening, so a log worker asking for it while another thread waits for
    // the open never blocks on its construction. Never destroyed: the log worker may still
    // write while static destructors run; the files are closed on the worker at exit.
    static CLog& log = *[] {
        auto* made = new CLog();
        s_instance.store(made);
        return made;
    }();
    if (!log.opened_.load()) {
        engine::runOnLogWorker([] {
            if (!log.opened_.load()) log.openOnLogThread();
        });
    }
    return log;
}

CLog::~CLog() { closeFiles(); }

void CLog::closeIfMade() {
    if (CLog* log = s_instance.load()) log->closeFiles();
}

void CLog::closeFiles() {
    if (file_) {
        engine::platform::removeCrashEchoFd(fileno(file_));
        std::fclose(file_);
    }
    file_ = nullptr;
    mapped_.close();
}

void CLog::open() {
    opened_.store(true);
    if (useMappedFile_) {
        mapped_.close();
        mapped_.open(path_, mappedSize_ ? mappedSize_ : engine::MappedLogFile::kDefaultSize);
        if (mapped_.isOpen()) {
            std::printf("ready for mapfile");
            std::fflush(stdout);
            return;
        }
        // No mapping (a disk without room for it): the log goes on with plain writes.
    }
    file_ = std::fopen(path_.c_str(), append_ ? "a" : "w");
    // A crash report is copied into the engine log with plain writes.
    if (file_) engine::platform::addCrashEchoFd(fileno(file_));
}

void CLog::openOnLogThread() {
    engine::runOnLogWorker([this] {
        if (!path_.empty()) open();
    });
}

void CLog::reopen() {
    engine::runOnLogWorker([this] { closeFiles(); });
    openOnLogThread();
}

void CLog::configure(const std::string& path, bool append, bool useMappedFile, uint32_t mappedSize,
                     bool resetRotation) {
    engine::runOnLogWorker([&] {
        if (path == path_) return;
        useMappedFile_ = useMappedFile;
        mappedSize_ = mappedSize;
        if (resetRotation) mapped_.resetRotation();
        path_ = path.substr(0, kMaxPath);
        append_ = append;
        reopen();
        engine::enableLogTimeStamps();
    });
}

void CLog::rotateIfFull() {
    if (!useMappedFile_ || !mapped_.isOpen() || !mapped_.isFull()) return;
    std::string next = mapped_.nextRotationName().substr(0, kMaxPath);
    if (next == path_) return;
    path_ = std::move(next);
    reopen();
    engine::enableLogTimeStamps();
}

int CLog::write(std::string_view line) {
    rotateIfFull();
    std::string record = engine::logTimeStampsEnabled() ? engine::timeStampPrefix() : std::string();
    record += line;
    // Most lines come with their own line feed, some with two: one record a line, with no
    // empty one after it.
    while (!record.empty() && record.back() == '\n') record.pop_back();
    record += "\n";
    if (mapped_.isOpen()) {
        record.pop_back();  // the mapped file ends each record with CR LF
        mapped_.writeLine(record);
        return 0;
    }
    if (!file_) return -1;
    engine::writeLogText(file_, record);
    return 0;
}

}  // namespace Common::Detail
