/*
 * Writes formatted records to named files: printf gets the stream from streamFor, which opens it
 * at the first request, builds the record as one string and passes it to writeLogText.
 */
#include "engine/base/LogFileNamed.h"

#include "engine/base/HashResName.h"
#include "engine/base/Log.h"
#include "engine/base/LogFileText.h"

#include <cstdarg>

namespace Common::Detail {

CLogFile& CLogFile::getInstance() {
    static CLogFile files;
    return files;
}

CLogFile::~CLogFile() {
    // Waits until the log worker has closed the streams, as the task uses this object.
    engine::runOnLogWorker([this] { closeAll(); });
}

void CLogFile::closeAll() {
    for (auto& [hash, named] : streams_)
        for (auto& entry : named) std::fclose(entry.stream);
    streams_.clear();
}

std::FILE* CLogFile::streamFor(const char* name) {
    auto& named = streams_[engine::HashResName(name)];
    for (const auto& entry : named)
        if (entry.name == name) return entry.stream;
    std::FILE* stream = std::fopen(name, "w");
    // A failed open is not stored, so the next write to that name tries again.
    if (stream) named.push_back({name, stream});
    return stream;
}

void CLogFile::printf(const char* name, const char* format, ...) {
    if (!name) return;
    std::FILE* stream = streamFor(name);
    if (!stream) return;
    std::string text = engine::logTimeStampsEnabled() ? engine::dateTimeStampLine() : std::string();
    va_list args;
    va_start(args, format);
    text += engine::formatLogTextV(format, args);
    va_end(args);
    text += "\n";
    engine::writeLogText(stream, text);
}

}  // namespace Common::Detail
