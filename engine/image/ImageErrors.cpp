/*
 * Formats a parse error into a fixed buffer, cutting longer text, and logs it with its resource; a
 * process-wide counter limits the lines carrying kFormatWrongKey.
 */
#include "engine/image/ImageErrors.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr int kMaxFormatWrongLines = 40;
std::atomic<int> s_formatWrongLines{0};
}  // namespace

void logImageParsingError(const std::string& resource, const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (std::strstr(message, kFormatWrongKey)) {
        // Numbers 0 to 39 are logged; number 40 prints the notice once, even with several threads
        // logging.
        const int seen = s_formatWrongLines.fetch_add(1);
        if (seen == kMaxFormatWrongLines) logError("--too much error, ignore next time!!");
        if (seen >= kMaxFormatWrongLines) return;
    }
    logError("ERROR_RES: [%s] [Parsing] %s", resource.c_str(), message);
}

}  // namespace engine
