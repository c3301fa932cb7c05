#pragma once
// Engine log: printf-style reporting used by every layer.
// engine::log lines go to the log worker; engine::logError lines go through Debug::print.
#include <cstdarg>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
