#pragma once
// The game server's side for the tests, on 127.0.0.1 or ::1: a TCP listener that accepts one
// client and speaks the classic framing (1-byte, FF+2 and FF+3 lengths), the keystream with
// the client's directions swapped, the LZW encoder and the IM framing and cipher. Driven
// from the test's thread; every wait is bounded.
#include <cstdint>
#include <string>

#include "LzwEncoder.h"
#include "network/NetCipher.h"

namespace engine::net::testing {

class GamePeer {
public:
    explicit GamePeer(bool ipv6 = false);
    ~GamePeer();
    GamePeer(const GamePeer&) = delete;
    GamePeer& operator=(const GamePeer&) = delete;

    int port() const { return port_; }
    const char* host() const { return ipv6_ ? "::1" : "127.0.0.1"; }
    // Accepts the pending client (waits up to a few seconds); false when none came.
    bool accept();
    void closeClient();

    // Bytes as they are.
    void sendRaw(const std::string& bytes);
    // Up to n bytes (waits until n arrived or the time ran out).
    std::string receive(size_t n, int timeoutMs = 3000);
    // Everything that arrives within the time.
    std::string receiveAll(int timeoutMs = 200);

    // A classic frame around the body: lengthBytes 2 or 3 for the escaped form. Enciphered and
    // compressed once seeded.
    std::string frame(uint8_t cmd, const std::string& payload, int lengthBytes = 2);
    void sendFrame(uint8_t cmd, const std::string& payload, int lengthBytes = 2) { sendRaw(frame(cmd, payload, lengthBytes)); }
    void seed(uint32_t seed);
    // Deciphers bytes the client sent after seeding.
    std::string decipher(std::string bytes);
    LzwEncoder& encoder() { return encoder_; }

    // Enciphers bytes for the client's stream (without framing).
    std::string encipher(std::string bytes);

private:
    bool ipv6_;
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
    bool seeded_ = false;
    NetKeystream toClient_{};
    NetKeystream fromClient_{};
    LzwEncoder encoder_;
};

// The classic frame of a body as the client's framing expects it (no cipher).
std::string classicFrame(const std::string& body, int lengthBytes = 2);

// IM framing: [total BE16][cmd BE16][payload], and its cipher with an eight-byte key.
std::string imFrame(uint16_t cmd, const std::string& payload);
class ImPeerCipher {
public:
    explicit ImPeerCipher(const uint8_t key[8]);
    std::string encrypt(std::string bytes);
    std::string decrypt(std::string bytes);

private:
    uint8_t key_[8];
    int encryptPosition_ = 0;
    int decryptPosition_ = 0;
};

}  // namespace engine::net::testing
