#include <gtest/gtest.h>

#include <string>

#include "utils/Md5.h"

namespace {

std::string hexOf(const std::string& message) {
    engine::MD5 md5;
    md5.update(message.data(), message.size());
    return md5.hexdigest();
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hexOf(c.message), c.digest) << c.message;
        engine::MD5 bytewise;
        for (char ch : c.message) bytewise.update(&ch, 1);
        EXPECT_EQ(bytewise.hexdigest(), c.digest) << c.message;
    }
}

TEST(Md5, DigestLeavesTheRunningComputationGoingOn) {
    const std::string message(70, 'x');
    engine::MD5 md5;
    md5.update(message.data(), 60);
    EXPECT_EQ(md5.hexdigest(), hexOf(message.substr(0, 60)));
    md5.update(message.data() + 60, 10);
    EXPECT_EQ(md5.hexdigest(), "7d56c0f83fd1e320d60ea2f13dfdeedd");
    EXPECT_EQ(md5.digest()[0], 0x7D);
}

TEST(Md5, PointerForms) {
    engine::MD5* md5 = engine::MD5Create();
    ASSERT_NE(md5, nullptr);
    engine::MD5Update(md5, "abc", 3);
    EXPECT_EQ(engine::MD5HexDigest(md5), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(engine::MD5Digest(md5)[15], 0x72);
    engine::MD5Release(md5);
    engine::MD5Release(nullptr);
}

}  // namespace
