/*
 * Reads small system files and folder listings through POSIX calls, reporting failure as an empty
 * result instead of an error. The first-line reader is built on the whole-file reader and the
 * trimmer, so it inherits their handling of unreadable and blank files.
 */
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace engine::platform {

// Plain reads: a file that opens but refuses its reads (another user's /proc/<pid>/io)
// answers empty, where a stream would throw from its buffer.
std::string readTextFile(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor from being inherited by a program started with exec while the
    // file is open.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[4096];
    // Reads until end of file instead of asking for the size first, since files under /proc
    // commonly report a size of 0.
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // An error part way discards what was already read, so a caller gets the whole file or
        // nothing. The break below still leads to close.
        if (n < 0)
            text.clear();
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

std::string trimmed(std::string text)
{
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    // Blank or empty text must leave here: first would be npos, and substr throws for a start
    // beyond the end.
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string readFirstLine(const std::string& path)
{
    std::string text = readTextFile(path);
    // Without a newline find gives npos, and substr then takes the whole text as the first line.
    return trimmed(text.substr(0, text.find('\n')));
}

std::vector<std::string> listFolder(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        // The name is copied at once because the next readdir may overwrite the entry.
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    closedir(dir);
    // readdir promises no order. The sort is by bytes, so "card10" comes before "card2".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine::platform
