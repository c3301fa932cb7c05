#include "GamePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "network/ProtocolTables.h"

namespace engine::net::testing {
namespace {

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

}  // namespace

std::string classicFrame(const std::string& body, int lengthBytes) {
    std::string out;
    if (body.size() < 255) {
        out.push_back(static_cast<char>(body.size()));
    } else {
        out.push_back(static_cast<char>(0xFF));
        for (int i = 0; i < lengthBytes; ++i) out.push_back(static_cast<char>(body.size() >> (8 * i)));
    }
    return out + body;
}

GamePeer::GamePeer(bool ipv6) : ipv6_(ipv6) {
    listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        length = sizeof(in6);
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(address);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(in4);
    }
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 4) != 0)
        throw std::runtime_error("test peer cannot listen");
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port : reinterpret_cast<sockaddr_in&>(address).sin_port);
}

GamePeer::~GamePeer() {
    closeClient();
    if (listener_ >= 0) ::close(listener_);
}

bool GamePeer::accept() {
    if (!waitFor(listener_, POLLIN, 5000)) return false;
    closeClient();
    client_ = ::accept(listener_, nullptr, nullptr);
    return client_ >= 0;
}

void GamePeer::closeClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

void GamePeer::sendRaw(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("test peer send failed");
        sent += static_cast<size_t>(n);
    }
}

std::string GamePeer::receive(size_t n, int timeoutMs) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        if (left <= 0 || !waitFor(client_, POLLIN, left)) break;
        char buffer[65536];
        const ssize_t got = ::recv(client_, buffer, std::min(sizeof(buffer), n - out.size()), 0);
        if (got <= 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

std::string GamePeer::receiveAll(int timeoutMs) {
    std::string out;
    while (waitFor(client_, POLLIN, timeoutMs)) {
        char buffer[65536];
        const ssize_t got = ::recv(client_, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

void GamePeer::seed(uint32_t value) {
    // The client's receive stream is this side's sending one.
    NetCipher_SetUp(value, toClient_, fromClient_);
    seeded_ = true;
}

std::string GamePeer::encipher(std::string bytes) {
    if (seeded_) NetCipher_Xor(toClient_, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    return bytes;
}

std::string GamePeer::decipher(std::string bytes) {
    if (seeded_) NetCipher_Xor(fromClient_, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    return bytes;
}

std::string GamePeer::frame(uint8_t cmd, const std::string& payload, int lengthBytes) {
    std::string body = std::string(1, static_cast<char>(cmd)) + payload;
    if (seeded_) body = encoder_.encode(body);
    return encipher(classicFrame(body, lengthBytes));
}

std::string imFrame(uint16_t cmd, const std::string& payload) {
    const size_t total = payload.size() + 4;
    std::string out = {static_cast<char>(total >> 8), static_cast<char>(total), static_cast<char>(cmd >> 8), static_cast<char>(cmd)};
    return out + payload;
}

ImPeerCipher::ImPeerCipher(const uint8_t key[8]) {
    const tables::ImCipherTables& t = tables::imCipherTables();
    key_[0] = t.key[0][key[0]];
    for (int j = 1; j < 8; ++j) key_[j] = t.key[j][key[j] ^ key_[j - 1]];
}

std::string ImPeerCipher::encrypt(std::string bytes) {
    const tables::ImCipherTables& t = tables::imCipherTables();
    for (char& c : bytes) {
        c = static_cast<char>(t.encrypt[encryptPosition_][key_[encryptPosition_] ^ static_cast<uint8_t>(c)]);
        encryptPosition_ = (encryptPosition_ + 1) % 8;
    }
    return bytes;
}

std::string ImPeerCipher::decrypt(std::string bytes) {
    const tables::ImCipherTables& t = tables::imCipherTables();
    for (char& c : bytes) {
        c = static_cast<char>(t.decrypt[decryptPosition_][static_cast<uint8_t>(c)] ^ key_[decryptPosition_]);
        decryptPosition_ = (decryptPosition_ + 1) % 8;
    }
    return bytes;
}

}  // namespace engine::net::testing
