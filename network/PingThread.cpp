/*
 * Times round trips to hosts with small UDP probes that the peer echoes. PingStart resolves hosts
 * into tasks, one background thread sends probes, matches replies and turns finished tasks into
 * result texts, and PingPopResult hands those out to a poller. taskLock covers the tasks and the
 * two shared sockets, resultLock the results; where both are needed, taskLock is taken first. The
 * thread starts with a task and ends through an idle poll or StopPingThread.
 */
#include "network/PingThread.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "files/PathHash.h"
#include "network/NetClock.h"

namespace engine::net {
namespace {

constexpr int kDefaultPort = 60131;
constexpr size_t kMaxTasks = 129;
constexpr uint64_t kIdleStopMs = 2000;
// Six attempts in all: the sixth EAGAIN fails the probe.
constexpr int kSendRetries = 6;
constexpr int kMaxRepliesPerPass = 4096;
constexpr int kPurgeNetwork = 12;

struct Probe {
    uint64_t sentMs = 0;
    uint16_t sequence = 0;
    bool answered = false;
};

struct Task {
    std::string host;
    int count = 0, interval = 0, timeout = 0;
    bool ipv6 = false;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    uint32_t hash = 0;
    int sent = 0, replies = 0;
    uint64_t rttSum = 0;
    int error = 0;
    uint16_t base = 0;
    uint64_t firstMs = 0, lastMs = 0;
    std::vector<Probe> probes;
};

struct Result {
    uint32_t hash;
    int error;
    std::string text;
};

struct PingState {
    std::mutex taskLock;
    std::list<Task> tasks;
    int socket4 = -1, socket6 = -1;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex resultLock;
    std::deque<Result> results;
    std::string lastText;
    uint64_t lastActivity = 0;
};

PingState& state() {
    // Allocated and not freed: destroying the state at exit while its thread is still joinable
    // would call std::terminate.
    static PingState* instance = new PingState;
    return *instance;
}

bool sameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
    return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof(x.sin6_addr)) == 0;
}

void report(PingState& ping, const Task& task) {
    std::string text = task.host + ",0,0";
    if (task.replies > 0) {
        // Whole milliseconds with a floor of 1: a sum of 100 over 3 replies gives 33, and a sum of
        // 0 gives 1. An average of 0 in the text therefore means that no reply came.
        const uint64_t average = std::max<uint64_t>(1, task.rttSum / static_cast<uint64_t>(task.replies));
        text = task.host + "," + std::to_string(average) + "," + std::to_string(task.replies);
    }
    std::lock_guard lock(ping.resultLock);
    ping.results.push_back({task.hash, task.error, std::move(text)});
}

void handleReply(Task& task, const uint8_t* data, ssize_t length) {
    if (length < 4) return;
    // Low byte first, as sendProbe writes it: bytes 44 and 1 give 300. Probes already answered are
    // passed over, so a repeated reply is not counted twice.
    const uint16_t sequence = static_cast<uint16_t>(data[0] | data[1] << 8);
    for (Probe& probe : task.probes) {
        if (probe.answered || probe.sequence != sequence) continue;
        probe.answered = true;
        ++task.replies;
        // Milliseconds of the monotonic clock: finer counters add nothing here, as the thread is
        // not bound to one processor.
        task.rttSum += netNowMs() - probe.sentMs;
        return;
    }
}

// True when a probe went out.
bool sendProbe(PingState& ping, Task& task) {
    const uint64_t now = netNowMs();
    // The first probe goes out at once; later ones wait for the interval since the last attempt.
    // With count 2 and interval 500 they go at about 0 and 500 ms.
    if (task.sent >= task.count || (task.sent > 0 && now - task.lastMs < static_cast<uint64_t>(task.interval))) return false;
    ++task.sent;
    if (task.sent == 1) task.firstMs = now;
    task.lastMs = now;
    Probe probe;
    probe.sequence = static_cast<uint16_t>(task.base + task.sent);
    const uint8_t datagram[4] = {static_cast<uint8_t>(probe.sequence), static_cast<uint8_t>(probe.sequence >> 8), 0, 0};
    const int sock = task.ipv6 ? ping.socket6 : ping.socket4;
    // Stamped before the send: stamped after, an idle-priority thread held up between the send and
    // the stamp took the reply's wait for part of the trip and gave a time shorter than the echo's.
    probe.sentMs = netNowMs();
    size_t done = 0;
    int retries = 0;
    while (done < sizeof(datagram)) {
        const ssize_t n = ::sendto(sock, datagram + done, sizeof(datagram) - done, MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&task.address), task.addressLength);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++retries < kSendRetries) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            log("ERROR:Ping sendto try failed!");
        else if (n == 0)
            log("ERROR:Ping sendto error!");
        else
            log("ERROR:Ping sendto errorCode:%d", errno);
        // The next pass sees the error, reports the replies so far and drops the task. The result
        // is true here too, so that pass follows without a sleep.
        task.error = -5;
        return true;
    }
    task.probes.push_back(probe);
    return true;
}

// Reads every datagram waiting for the family (up to a bound, so that a flood cannot hold the
// task lock): replies read one a pass queued behind each other and were timed late.
void receiveFrom(PingState& ping, int sock, bool ipv6) {
    if (sock < 0) return;
    bool any = false;
    for (const Task& task : ping.tasks) any = any || task.ipv6 == ipv6;
    if (!any) return;
    for (int read = 0; read < kMaxRepliesPerPass; ++read) {
        uint8_t buffer[1024];
        sockaddr_storage from{};
        socklen_t length = sizeof(from);
        const ssize_t n = ::recvfrom(sock, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return;
        // Two hosts may resolve to one address, so every task with this address is offered the
        // datagram, and its own sequences decide whether it counts.
        for (Task& task : ping.tasks)
            if (task.ipv6 == ipv6 && sameAddress(task.address, from)) handleReply(task, buffer, n);
    }
}

void pingThread() {
    PingState& ping = state();
    // The thread keeps the normal priority: it measures time, and in the idle class (or at the
    // lowest nice) a busy processor held it for seconds, so its probes went out late and their
    // echoes were read and timed late. Each pass is a few system calls and a sleep.
    while (!ping.stop.load()) {
        bool sent = false;
        bool remaining = false;
        {
            // Held for the whole pass, so no other thread can see a finished task gone before its
            // result is queued.
            std::lock_guard lock(ping.taskLock);
            // The time-outs are judged by the time taken before the replies are read: a reply
            // that waited while the thread was held up came in time.
            const uint64_t now = netNowMs();
            receiveFrom(ping, ping.socket4, false);
            receiveFrom(ping, ping.socket6, true);
            for (auto task = ping.tasks.begin(); task != ping.tasks.end();) {
                // The time-out runs from the first probe and cuts off unsent ones: with count 10,
                // interval 500 and timeout 3000, about seven go out before the task is reported.
                const bool finished = (task->count > 0 && task->replies >= task->count) || task->error != 0 ||
                                      (task->sent > 0 && now - task->firstMs > static_cast<uint64_t>(task->timeout));
                if (finished) {
                    report(ping, *task);
                    task = ping.tasks.erase(task);
                } else {
                    ++task;
                }
            }
            // sendProbe stands left of the || so that it runs for each task; the other way round,
            // one sent probe would skip the rest of the list.
            for (Task& task : ping.tasks) sent = sendProbe(ping, task) || sent;
            remaining = !ping.tasks.empty();
        }
        if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(remaining ? 1 : 10));
    }
}

void closeSockets(PingState& ping) {
    if (ping.socket4 >= 0) ::close(ping.socket4);
    if (ping.socket6 >= 0) ::close(ping.socket6);
    ping.socket4 = ping.socket6 = -1;
}

// The caller holds neither lock.
void stopThread(PingState& ping) {
    if (!ping.thread.joinable()) return;
    // The thread needs taskLock to finish its pass, so joining with that lock held could wait
    // forever. The flag is reset afterwards, or the next thread would end at once.
    ping.stop.store(true);
    ping.thread.join();
    ping.stop.store(false);
}

// Opens the family's shared socket under the task lock; 0 or the status of the failure.
int openSocket(PingState& ping, bool ipv6) {
    int& sock = ipv6 ? ping.socket6 : ping.socket4;
    if (sock >= 0) return 0;
    sock = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (sock < 0) {
        logError(ipv6 ? "ping IPv6 socket errorCode:%d" : "ping IPv4 socket errorCode:%d", errno);
        return errno == EACCES || errno == EPERM ? -2 : -10;
    }
    // receiveFrom reads until nothing is waiting, with taskLock held; a blocking socket would stop
    // the thread there and keep the lock.
    const int flags = fcntl(sock, F_GETFL, 0);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0) {
        log(ipv6 ? "ERROR:udp IPv6 socket ioctlsocket error!" : "ERROR:udp IPv4 socket ioctlsocket error!");
        ::close(sock);
        sock = -1;
        return -10;
    }
    return 0;
}

int startOne(PingState& ping, const std::string& entry, int count, int interval, int timeout, bool includeIPv6) {
    // IPv6 text contains colons, so with includeIPv6 the port follows the last '-': "::1-7000"
    // gives host ::1 and port 7000. Otherwise "myhost:7000" splits at the colon. A missing or
    // empty port takes kDefaultPort.
    const size_t cut = entry.find_last_of(includeIPv6 ? '-' : ':');
    std::string host = cut == std::string::npos ? entry : entry.substr(0, cut);
    const std::string portText = cut == std::string::npos ? "" : entry.substr(cut + 1);
    const std::string port = portText.empty() ? std::to_string(kDefaultPort) : portText;
    if (host.empty() || host.size() > 64) return -3;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* addresses = nullptr;
    // Looked up before taskLock is taken, as a slow name lookup would otherwise hold up the probes
    // of running tasks.
    if (int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses); error != 0) {
        log("ERROR: ping(get IP addr): %s", gai_strerror(error));
        return -3;
    }
    Task task;
    task.host = host;
    task.count = count;
    task.interval = interval;
    task.timeout = timeout;
    task.base = static_cast<uint16_t>(rand15() % 1001);
    int status = -3;
    bool usable = false;
    std::lock_guard lock(ping.taskLock);
    // The first address whose socket opens wins. If none does, status keeps the last failure, or
    // -3 when no address was IPv4 or IPv6.
    for (const addrinfo* at = addresses; at && !usable; at = at->ai_next) {
        if (at->ai_family != AF_INET && at->ai_family != AF_INET6) continue;
        status = openSocket(ping, at->ai_family == AF_INET6);
        if (status != 0) continue;
        task.ipv6 = at->ai_family == AF_INET6;
        std::memcpy(&task.address, at->ai_addr, at->ai_addrlen);
        task.addressLength = static_cast<socklen_t>(at->ai_addrlen);
        task.hash = HashResBytes(at->ai_addr, at->ai_addrlen);
        usable = true;
    }
    freeaddrinfo(addresses);
    if (!usable) {
        logError("ERROR:Can not create socket or create Task!");
        return status;
    }
    // A new start replaces the host's running task without a report. Results still waiting for the
    // same address are dropped too, so they are not taken for the new run's.
    ping.tasks.remove_if([&](const Task& other) { return other.host == task.host; });
    {
        std::lock_guard results(ping.resultLock);
        std::erase_if(ping.results, [&](const Result& result) { return result.hash == task.hash; });
    }
    // Tested after the removal, so a full list of 129 still takes a restart of a host already in
    // it.
    if (ping.tasks.size() >= kMaxTasks) return -7;
    ping.tasks.push_back(std::move(task));
    ping.lastActivity = netNowMs();
    // Not joinable means that no thread was started yet or that stopThread ended the last one.
    if (!ping.thread.joinable()) ping.thread = std::thread(pingThread);
    return 0;
}

std::vector<std::string> splitHosts(const std::string& hosts) {
    std::vector<std::string> entries;
    std::string current;
    for (char c : hosts) {
        // Empty pieces are dropped: "a,,b;" gives a and b.
        if (c == ',' || c == ';' || c == '\n') {
            if (!current.empty()) entries.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) entries.push_back(current);
    return entries;
}

}  // namespace

int PingStart(const std::string& hosts, int count, int interval, int timeout, bool includeIPv6) {
    const std::vector<std::string> entries = splitHosts(hosts);
    if (entries.empty()) return -3;
    if (count < 1 || interval < 0 || timeout < 0) return -12;
    PingState& ping = state();
    // The first failure ends the call; tasks already started for earlier hosts keep running.
    for (const std::string& entry : entries)
        if (int status = startOne(ping, entry, count, interval, timeout, includeIPv6); status != 0) return status;
    return 0;
}

int PingFront(const std::string& hosts, int count, int interval, int timeout, bool includeIPv6) {
    // Zero or negative values take the defaults, so PingStart's -12 cannot come from here. The
    // host list is cut at 255 bytes, which may fall inside an entry.
    return PingStart(hosts.substr(0, 255), count <= 0 ? 2 : count, interval <= 0 ? 500 : interval,
                     timeout <= 0 ? 3000 : timeout, includeIPv6);
}

// Returns 0 with a text, -1 while tasks run but no result waits, and 1 when nothing is left. The
// text is changed on 0 alone.
int PingPopResult(std::string& text) {
    PingState& ping = state();
    bool pending = false;
    bool idle = false;
    {
        std::lock_guard lock(ping.taskLock);
        pending = !ping.tasks.empty();
        const uint64_t now = netNowMs();
        if (pending) ping.lastActivity = now;
        // The idle stop is decided here, on a poll: with the last activity at 10000, a poll at
        // 12000 keeps the thread and one at 12001 ends it.
        idle = !pending && ping.thread.joinable() && now - ping.lastActivity > kIdleStopMs;
        std::lock_guard results(ping.resultLock);
        if (!ping.results.empty()) {
            ping.lastText = std::move(ping.results.front().text);
            ping.results.pop_front();
            text = ping.lastText;
            return 0;
        }
    }
    // Results not yet handed out survive the idle stop: a slow poller still gets them.
    if (idle) {
        stopThread(ping);
        std::lock_guard lock(ping.taskLock);
        closeSockets(ping);
    }
    return pending ? -1 : 1;
}

std::string PingResultText() {
    std::string text;
    switch (const int code = PingPopResult(text)) {
    case 0:
        return text;
    case -1:
        return "";
    case 1:
        return "DONE";
    default:
        return "Err:" + std::to_string(code);
    }
}

void StopPingThread() {
    PingState& ping = state();
    // Joined before anything is cleared, so the thread no longer uses the tasks or sockets. A
    // later PingStart opens sockets and starts a thread again.
    stopThread(ping);
    std::lock_guard lock(ping.taskLock);
    ping.tasks.clear();
    closeSockets(ping);
    std::lock_guard results(ping.resultLock);
    ping.results.clear();
    ping.lastText.clear();
}

void InstallPingPurgeStep() {
    static std::once_flag installed;
    // Repeated installs add one step. A purge that is not full leaves the pings running.
    std::call_once(installed, [] {
        addDirectorPurgeStep(kPurgeNetwork, "ping thread", [](bool full) {
            if (full) StopPingThread();
        });
    });
}

}  // namespace engine::net
