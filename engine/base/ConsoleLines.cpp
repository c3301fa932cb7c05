/*
 * Keeps pending terminal text in one process-wide queue and writes it out on whichever thread
 * drains it. Queueing takes only the queue lock. A drain holds the write lock for its whole run
 * and takes the queue lock just long enough to move one entry out, so entries leave in the order
 * they were queued. Where both locks are needed, the write lock comes first.
 */
#include "engine/base/ConsoleLines.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// Two locks: a caller queueing a line never waits for another thread's write to the terminal.
struct ConsoleQueue {
    std::mutex queueMutex;
    std::mutex writeMutex;
    std::deque<std::pair<int, std::string>> lines;
};

// Never destroyed: threads may still log while static destructors run.
ConsoleQueue& consoleQueue() {
    static ConsoleQueue& queue = *new ConsoleQueue();
    return queue;
}

}  // namespace

void writeConsoleLines(int fd, std::string_view text) {
    if (text.empty()) return;
    std::string ended;
    if (text.back() != '\n') {
        ended.reserve(text.size() + 1);
        ended.append(text).push_back('\n');
        text = ended;
    }
    // A write may accept only part of the text: if 10 of 25 bytes go out, the view moves on by 10
    // and the next turn offers the other 15. An interrupted call repeats the same bytes; another
    // error drops the rest.
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void queueConsoleLines(int fd, std::string text) {
    if (text.empty()) return;
    ConsoleQueue& queue = consoleQueue();
    std::lock_guard lock(queue.queueMutex);
    queue.lines.emplace_back(fd, std::move(text));
}

namespace {

// The caller holds the write lock.
void writeQueuedLines(ConsoleQueue& queue) {
    for (;;) {
        std::pair<int, std::string> next;
        {
            std::lock_guard lock(queue.queueMutex);
            // Checked anew on each turn, so lines queued during the drain go out with it.
            if (queue.lines.empty()) return;
            next = std::move(queue.lines.front());
            queue.lines.pop_front();
        }
        if (next.first == STDOUT_FILENO) std::fflush(stdout);
        writeConsoleLines(next.first, next.second);
    }
}

}  // namespace

void drainConsoleLines() {
    ConsoleQueue& queue = consoleQueue();
    std::lock_guard writing(queue.writeMutex);
    writeQueuedLines(queue);
}

bool tryDrainConsoleLines() {
    ConsoleQueue& queue = consoleQueue();
    std::unique_lock writing(queue.writeMutex, std::try_to_lock);
    if (!writing.owns_lock()) return false;
    writeQueuedLines(queue);
    return true;
}

}  // namespace engine
