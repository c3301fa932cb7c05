#include "ZNetRelays.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

namespace ZNet::testing {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

// Binds to port 0 and hands the port the system chose back through the reference. The caller owns
// the descriptor.
int boundSocket(int type, int& port) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    const int buffer = 2097152;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    return fd;
}

// Reads exactly n bytes within the time; false on an end, an error or the time running out.
bool readExactly(int fd, char* out, size_t n, int timeoutMs) {
    for (size_t got = 0; got < n;) {
        pollfd p{fd, POLLIN, 0};
        // The timeout bounds each wait for more bytes and starts again after every piece that
        // arrives.
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        const ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

void sendAll(int fd, const char* data, size_t n) {
    for (size_t at = 0; at < n;) {
        const ssize_t sent = ::send(fd, data + at, n - at, MSG_NOSIGNAL);
        // Gives up silently; MSG_NOSIGNAL turns a closed connection into this error instead of a
        // signal that would end the test process.
        if (sent <= 0) return;
        at += size_t(sent);
    }
}

}  // namespace

UdpRelay::UdpRelay(int serverPort, Faults faults) : m_faults(faults) {
    m_front = boundSocket(SOCK_DGRAM, m_port);
    int unused = 0;
    // Connected to the server below, so it sends without naming an address and receives datagrams
    // from that server alone.
    m_back = boundSocket(SOCK_DGRAM, unused);
    const sockaddr_in server = loopback(serverPort);
    ::connect(m_back, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    m_thread = std::thread([this] { run(); });
}

UdpRelay::~UdpRelay() {
    m_stop = true;
    m_thread.join();
    ::close(m_front);
    ::close(m_back);
}

void UdpRelay::run() {
    // The fixed seed repeats the same rolls on each run, but both directions draw from them, so
    // which datagram gets which roll depends on arrival order.
    std::mt19937 random(2024);
    sockaddr_in client{};
    bool haveClient = false;
    struct Direction {
        int passed = 0;
        std::string held;
    } toServer, toClient;
    auto forward = [&](Direction& way, const std::string& datagram, int fd, const sockaddr* to, socklen_t length) {
        auto send = [&](const std::string& d) { ::sendto(fd, d.data(), d.size(), 0, to, length); };
        // The first cleanStart datagrams of each direction pass untouched and use up no roll.
        if (way.passed++ < m_faults.cleanStart) return send(datagram);
        // The roll picks one fault: with drop 10, reorder 5 and duplicate 5, rolls 0 to 9 drop, 10
        // to 14 hold back, 95 to 99 send twice and the rest send once.
        const int roll = int(random() % 100);
        if (roll < m_faults.dropPercent) {
            ++m_dropped;
            return;
        }
        // Each direction has one slot for a held datagram; while it is taken, a roll in this range
        // sends normally.
        if (roll < m_faults.dropPercent + m_faults.reorderPercent && way.held.empty()) {
            way.held = datagram;  // goes out behind the next one
            return;
        }
        send(datagram);
        if (roll >= 100 - m_faults.duplicatePercent) send(datagram);
        // A dropped datagram returns earlier, so the held one waits for the next that really goes
        // out.
        if (!way.held.empty()) {
            send(way.held);
            way.held.clear();
        }
    };
    std::string firstToClient;
    std::vector<char> buffer(65536);
    while (!m_stop) {
        pollfd fds[2] = {{m_front, POLLIN, 0}, {m_back, POLLIN, 0}};
        if (::poll(fds, 2, 5) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            socklen_t length = sizeof client;
            const ssize_t got = ::recvfrom(m_front, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&client), &length);
            haveClient = true;
            if (got > 0) forward(toServer, std::string(buffer.data(), size_t(got)), m_back, nullptr, 0);
            // The count equals 2 just once, right after the client's second datagram, so the
            // repeat happens a single time.
            if (got > 0 && m_faults.repeatFirstToClient && toServer.passed == 2)
                ::sendto(m_front, firstToClient.data(), firstToClient.size(), 0, reinterpret_cast<const sockaddr*>(&client),
                         sizeof client);
        }
        // Until a client has sent something there is no address to forward to, so the server's
        // datagrams wait in the socket.
        if ((fds[1].revents & POLLIN) && haveClient) {
            const ssize_t got = ::recv(m_back, buffer.data(), buffer.size(), 0);
            // Copied before forward() counts it or applies faults, so the first datagram is kept
            // even if it is then dropped.
            if (got > 0 && toClient.passed == 0) firstToClient.assign(buffer.data(), size_t(got));
            if (got > 0)
                forward(toClient, std::string(buffer.data(), size_t(got)), m_front, reinterpret_cast<const sockaddr*>(&client),
                        sizeof client);
        }
    }
}

ZnProxy::ZnProxy(Mode mode) : m_mode(mode) {
    m_listener = boundSocket(SOCK_STREAM, m_port);
    ::listen(m_listener, 4);
    m_thread = std::thread([this] { run(); });
}

ZnProxy::~ZnProxy() {
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

// Port 0 means no valid request has been read yet and gives an empty string.
std::string ZnProxy::requested() {
    if (!m_requestedPort) return "";
    in_addr address{m_requestedAddress.load()};
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address, text, sizeof text);
    return std::string(text) + ":" + std::to_string(m_requestedPort.load());
}

void ZnProxy::run() {
    int client = -1;
    while (!m_stop && client < 0) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0) client = ::accept(m_listener, nullptr, nullptr);
    }
    if (client < 0) return;
    char request[16];
    // The request is 16 bytes: an 8-byte mark, four address bytes, two port bytes and two that
    // aren't looked at.
    if (!readExactly(client, request, 16, 3000) || std::memcmp(request, "\xFF\xFF\xFF\xFFZN@T", 8) != 0) {
        ::close(client);
        return;
    }
    uint32_t address = 0;
    std::memcpy(&address, request + 8, 4);
    const auto* p = reinterpret_cast<const uint8_t*>(request + 12);
    // The port comes low byte first, so 39 30 is 12345, and needs htons later; the address is
    // already in network order and is copied as it stands.
    const int port = p[0] | p[1] << 8;
    // Stored before the port, because requested() takes a nonzero port as the sign that both are
    // there.
    m_requestedAddress = address;
    m_requestedPort = port;
    // Holds the connection open without an answer until the destructor runs, so the client sees
    // silence and not an end.
    if (m_mode == Mode::Silent) {
        while (!m_stop) ::usleep(2000);
        ::close(client);
        return;
    }
    if (m_mode == Mode::Short) {
        sendAll(client, kAnswer, 7);
        ::close(client);
        return;
    }
    // Sent before the target is tried, so a failed connect reaches the client as an ended
    // connection after a full answer.
    sendAll(client, kAnswer, 8);
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(uint16_t(port));
    ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target);
    std::string firstToClient;
    std::vector<char> buffer(65536);
    while (!m_stop) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 5) <= 0) continue;
        bool ended = false;
        for (int i = 0; i < 2; ++i) {
            // A hang-up may come without POLLIN; letting it through makes recv report the end.
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t got = ::recv(fds[i].fd, buffer.data(), buffer.size(), 0);
            if (got <= 0) ended = true;
            else sendAll(fds[1 - i].fd, buffer.data(), size_t(got));
        }
        // Checked after both sides were served, so bytes read from the other side in this pass are
        // still passed on.
        if (ended) break;
    }
    ::close(server);
    ::close(client);
}

}  // namespace ZNet::testing
