// The scripts' public key and the unwrapping of wrapped seed blocks, against a key made by
// the openssl command and blocks raised by Python's pow.
#include <gtest/gtest.h>

#include <random>

#include "ZNetTestKey.h"
#include "network/ZNetKey.h"

namespace ZNet {
namespace {

using testing::testKey;

class ZNetKeyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testKey().blockSize, 128u) << "openssl made no key"; }
    void TearDown() override { ClearClientKey(); }
};

TEST_F(ZNetKeyTest, KeyTextsThatAreRefused) {
    ASSERT_TRUE(SetClientKey(testKey().text.c_str()));
    const std::vector<uint8_t> good = testing::keyBytes(testKey().exponent, testKey().modulus, 0);
    std::vector<uint8_t> flagged = good;
    flagged[0] ^= 0x80;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const std::string oddLength = testKey().text.substr(1);
    std::string withQ = testKey().text;
    withQ[10] = 'Q';
    const std::vector<std::string> refused = {
        "", oddLength, withQ, std::string(2050, 'A'), "BAAA" /* two bytes */,
        testing::keyText(flagged), testing::keyText(longer), testing::keyText({good.begin(), good.end() - 1})};
    for (const std::string& text : refused) {
        EXPECT_FALSE(SetClientKey(text.c_str())) << text.substr(0, 20);
        EXPECT_EQ(ClientKeyBlockSize(), 128u) << "the installed key stays";
    }
    // Key size 0 stands for 128.
    EXPECT_TRUE(SetClientKey(testing::keyText(good).c_str()));
    EXPECT_EQ(ClientKeyBlockSize(), 128u);
}

TEST_F(ZNetKeyTest, DecodeAgreesWithPythonPowOnRandomBlocks) {
    ASSERT_TRUE(SetClientKey(testKey().text.c_str()));
    std::mt19937 random(55);
    std::vector<std::string> blocks;
    for (int i = 0; i < 8; ++i) {
        std::string block(128, '\0');
        for (char& c : block) c = char(random());
        block[127] = char(random() % 0x70);  // below the modulus, whose top byte has its high bit set
        blocks.push_back(block);
    }
    const std::vector<std::string> expected = testing::pythonPow(blocks, testKey().publicHex, testKey().modulusHex, 128);
    ASSERT_EQ(expected.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::vector<uint8_t> out;
        const auto* in = reinterpret_cast<const uint8_t*>(blocks[i].data());
        const int got = DecodeWithClientKey(in, 128, out);
        const size_t length = uint8_t(expected[i][127]);
        if (length > 127) {
            EXPECT_EQ(got, -1);
            continue;
        }
        ASSERT_EQ(got, int(length));
        EXPECT_EQ(std::string(out.begin(), out.end()), expected[i].substr(0, length));
    }
}

TEST_F(ZNetKeyTest, BlocksConcatenateAndABadLengthByteFailsTheWhole) {
    ASSERT_TRUE(SetClientKey(testKey().text.c_str()));
    const std::string wrapped = testing::wrapBlocks(testKey(), {"first part", std::string(127, 'z')});
    std::vector<uint8_t> out;
    ASSERT_EQ(DecodeWithClientKey(reinterpret_cast<const uint8_t*>(wrapped.data()), wrapped.size(), out), 137);
    EXPECT_EQ(std::string(out.begin(), out.end()), "first part" + std::string(127, 'z'));

    // n - 1 is its own image; its last byte is the modulus's top byte, above 127.
    std::string minusOne(testKey().modulus.begin(), testKey().modulus.end());
    minusOne[0] = char(minusOne[0] - 1);
    const std::string bad = wrapped.substr(0, 128) + minusOne;
    EXPECT_EQ(DecodeWithClientKey(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), out), -1);
    EXPECT_TRUE(out.empty());
    // Not a whole number of blocks; more than 256 payload bytes in all.
    EXPECT_EQ(DecodeWithClientKey(reinterpret_cast<const uint8_t*>(wrapped.data()), 200, out), -1);
    const std::string three = wrapped + wrapped.substr(0, 128);
    EXPECT_EQ(DecodeWithClientKey(reinterpret_cast<const uint8_t*>(three.data()), three.size(), out), -1);
    ClearClientKey();
    EXPECT_EQ(DecodeWithClientKey(reinterpret_cast<const uint8_t*>(wrapped.data()), 128, out), -1);
}

}  // namespace
}  // namespace ZNet
