#include "ZNetTestKey.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include "network/ZNetScheme.h"

namespace ZNet::testing {
namespace {

std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, got);
    return out;
}

// The hex digits of an "openssl rsa -text" section ("modulus:", then lines of aa:bb:...).
std::string section(const std::string& text, const std::string& name) {
    size_t at = text.find(name);
    if (at == std::string::npos) return {};
    at += name.size();
    std::string hex;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
        else if (c != ':' && !std::isspace(static_cast<unsigned char>(c)))
            break;
        if (c == '\n' && at + 1 < text.size() && !std::isspace(static_cast<unsigned char>(text[at + 1]))) break;
    }
    return hex;
}

std::vector<uint8_t> littleEndian(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = hex.size(); i >= 2; i -= 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i - 2, 2), nullptr, 16)));
    while (bytes.size() > 1 && bytes.back() == 0) bytes.pop_back();
    return bytes;
}

std::string hexOf(const std::string& littleEndianBytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (size_t i = littleEndianBytes.size(); i-- > 0;) {
        const auto b = uint8_t(littleEndianBytes[i]);
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex.empty() ? "0" : hex;
}

}  // namespace

std::vector<uint8_t> keyBytes(const std::vector<uint8_t>& exponent, const std::vector<uint8_t>& modulus, int keySize) {
    std::vector<uint8_t> bytes{uint8_t(keySize & 0x7F), uint8_t(exponent.size()), uint8_t(exponent.size() >> 8)};
    bytes.insert(bytes.end(), exponent.begin(), exponent.end());
    bytes.push_back(uint8_t(modulus.size()));
    bytes.push_back(uint8_t(modulus.size() >> 8));
    bytes.insert(bytes.end(), modulus.begin(), modulus.end());
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= Scheme::kKeyScramble[i % 7];
    return bytes;
}

std::string keyText(const std::vector<uint8_t>& keyBytes) {
    std::string text;
    for (uint8_t b : keyBytes) {
        text += char('A' + (b & 15));
        text += char('A' + (b >> 4));
    }
    return text;
}

const TestKey& testKey() {
    static const TestKey key = [] {
        TestKey k;
        const std::string text = run("openssl genrsa 1024 2>/dev/null | openssl rsa -text -noout 2>/dev/null");
        k.modulusHex = section(text, "modulus:");
        k.privateHex = section(text, "privateExponent:");
        k.publicHex = "010001";
        k.modulus = littleEndian(k.modulusHex);
        k.exponent = littleEndian(k.publicHex);
        k.blockSize = k.modulus.size();
        k.text = keyText(keyBytes(k.exponent, k.modulus, int(k.blockSize)));
        return k;
    }();
    return key;
}

std::vector<std::string> pythonPow(const std::vector<std::string>& blocks, const std::string& exponentHex,
                                   const std::string& modulusHex, size_t blockSize) {
    std::ostringstream command;
    command << "python3 -c 'import sys\ne=int(sys.argv[1],16);n=int(sys.argv[2],16)\n"
               "for h in sys.argv[3:]: print(format(pow(int(h,16),e,n),\"0" << blockSize * 2 << "x\"))' "
            << exponentHex << ' ' << modulusHex;
    for (const std::string& block : blocks) command << ' ' << hexOf(block);
    std::istringstream lines(run(command.str()));
    std::vector<std::string> results;
    for (std::string line; std::getline(lines, line);) {
        std::string bytes;
        for (size_t i = line.size(); i >= 2; i -= 2) bytes += char(std::stoi(line.substr(i - 2, 2), nullptr, 16));
        results.push_back(bytes);
    }
    return results;
}

std::string wrapBlocks(const TestKey& key, const std::vector<std::string>& payloads) {
    std::vector<std::string> plain;
    for (const std::string& payload : payloads) {
        std::string block(key.blockSize, '\0');
        block.replace(0, payload.size(), payload);
        block[key.blockSize - 1] = char(payload.size());
        plain.push_back(block);
    }
    std::string wrapped;
    for (const std::string& block : pythonPow(plain, key.privateHex, key.modulusHex, key.blockSize)) wrapped += block;
    return wrapped;
}

}  // namespace ZNet::testing
