#include "engine/base/ConsoleLines.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace engine {

void writeConsoleLines(int fd, std::string_view text) {
    if (text.empty()) return;
    std::string ended;
    if (text.back() != '\n') {
        ended.reserve(text.size() + 1);
        ended.append(text).push_back('\n');
        text = ended;
    }
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace engine
