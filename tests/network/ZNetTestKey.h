#pragma once
// An RSA key made with the openssl command for the seed-wrapping tests, its A-P key text,
// and blocks wrapped with its private exponent by Python's pow.
#include <cstdint>
#include <string>
#include <vector>

namespace ZNet::testing {

struct TestKey {
    std::string modulusHex, publicHex, privateHex;  // big-endian hex
    std::vector<uint8_t> modulus, exponent;         // little-endian bytes
    size_t blockSize = 0;
    std::string text;
};

// Made once per test binary (openssl genrsa 1024).
const TestKey& testKey();
// The key text of scrambled key bytes (first character of a pair the low nibble).
std::string keyText(const std::vector<uint8_t>& keyBytes);
// Exponent, modulus and key size in the stored layout, scrambled.
std::vector<uint8_t> keyBytes(const std::vector<uint8_t>& exponent, const std::vector<uint8_t>& modulus, int keySize);
// Each block is payload + its length in the last byte, raised to the private exponent.
std::string wrapBlocks(const TestKey& key, const std::vector<std::string>& payloads);
// pow(block, exponent, modulus) of little-endian blocks, by Python.
std::vector<std::string> pythonPow(const std::vector<std::string>& blocks, const std::string& exponentHex,
                                   const std::string& modulusHex, size_t blockSize);

}  // namespace ZNet::testing
