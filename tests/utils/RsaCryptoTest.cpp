#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "TestFiles.h"
#include "utils/RsaCrypto.h"

namespace {

namespace fs = std::filesystem;
using ZQExtends::RSACrypto;

using engine::testing::readFile;
using engine::testing::writeFile;

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// One 2048-bit key pair made by the openssl tool for the whole suite, in both private forms.
class RsaCrypto : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new fs::path(fs::temp_directory_path() / ("rsa-test-" + std::to_string(getpid())));
        fs::create_directories(*folder_);
        const std::string dir = folder_->string();
        ASSERT_EQ(run("openssl genrsa -out " + dir + "/private.pem 2048"), 0);
        ASSERT_EQ(run("openssl rsa -in " + dir + "/private.pem -traditional -out " + dir + "/private-pkcs1.pem"), 0);
        ASSERT_EQ(run("openssl rsa -in " + dir + "/private.pem -pubout -out " + dir + "/public.pem"), 0);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*folder_);
        delete folder_;
    }
    void SetUp() override {
        crypto_ = new RSACrypto();
        ASSERT_TRUE(crypto_->InitPublicRSA(readFile(*folder_ / "public.pem")));
        ASSERT_TRUE(crypto_->InitPrivateRSA(readFile(*folder_ / "private.pem")));
    }
    void TearDown() override { delete crypto_; }

    static fs::path* folder_;
    RSACrypto* crypto_ = nullptr;
};
fs::path* RsaCrypto::folder_ = nullptr;

TEST_F(RsaCrypto, ChunkedEncryptionRoundTripsBothWays) {
    for (size_t size : {0u, 1u, 245u, 246u, 1000u}) {
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7);
        const size_t chunks = (size + 244) / 245;

        std::string cipher, plain;
        ASSERT_TRUE(crypto_->EncryptByPublicKey(data, cipher));
        EXPECT_EQ(cipher.size(), chunks * 256) << size;
        ASSERT_TRUE(crypto_->DecryptByPrivateKey(cipher, plain));
        EXPECT_EQ(plain, data);

        ASSERT_TRUE(crypto_->EncryptByPrivateKey(data, cipher));
        EXPECT_EQ(cipher.size(), chunks * 256) << size;
        ASSERT_TRUE(crypto_->DecryptByPublicKey(cipher, plain));
        EXPECT_EQ(plain, data);
    }
}

TEST_F(RsaCrypto, PrivateEncryptionIsReadByTheOpensslTool) {
    std::string cipher;
    ASSERT_TRUE(crypto_->EncryptByPrivateKey("hello", cipher));
    const std::string dir = folder_->string();
    writeFile(*folder_ / "cipher.bin", cipher);
    ASSERT_EQ(run("openssl pkeyutl -verifyrecover -pubin -inkey " + dir + "/public.pem -in " + dir +
                  "/cipher.bin -out " + dir + "/recovered.bin"),
              0);
    EXPECT_EQ(readFile(*folder_ / "recovered.bin"), "hello");
}

TEST_F(RsaCrypto, SignaturesVerifyHereAndWithTheOpensslTool) {
    const std::string data = "the signed text";
    std::string signature;
    ASSERT_TRUE(crypto_->SignByPrivateKey(data, signature));
    EXPECT_EQ(signature.size(), 256u);
    EXPECT_TRUE(crypto_->VerifyByPublicKey(data, signature));
    EXPECT_FALSE(crypto_->VerifyByPublicKey("the signed texT", signature));
    EXPECT_FALSE(crypto_->VerifyByPublicKey(data, signature.substr(1)));

    const std::string dir = folder_->string();
    writeFile(*folder_ / "data.txt", data);
    writeFile(*folder_ / "data.sig", signature);
    EXPECT_EQ(run("openssl dgst -sha1 -verify " + dir + "/public.pem -signature " + dir + "/data.sig " + dir +
                  "/data.txt"),
              0);
}

TEST_F(RsaCrypto, TraditionalPrivateKeyForm) {
    RSACrypto other;
    ASSERT_TRUE(other.InitPrivateRSA(readFile(*folder_ / "private-pkcs1.pem")));
    std::string cipher, plain;
    ASSERT_TRUE(crypto_->EncryptByPublicKey("x", cipher));
    ASSERT_TRUE(other.DecryptByPrivateKey(cipher, plain));
    EXPECT_EQ(plain, "x");
}

TEST(RsaCryptoErrors, MissingKeysAndBadInput) {
    RSACrypto crypto;
    std::string out;
    struct Case {
        bool (RSACrypto::*operation)(std::string_view, std::string&);
        const char* text;
    } cases[] = {
        {&RSACrypto::EncryptByPublicKey, "ERROR: EncryptByPublicKey: InitPublicRSA has not exec!"},
        {&RSACrypto::DecryptByPublicKey, "ERROR: DecryptByPublicKey: InitPublicRSA has not exec!"},
        {&RSACrypto::EncryptByPrivateKey, "ERROR: EncryptByPrivateKey: InitPrivateRSA has not exec!"},
        {&RSACrypto::DecryptByPrivateKey, "ERROR: DecryptByPrivateKey: InitPrivateRSA has not exec!"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE((crypto.*c.operation)("data", out));
        EXPECT_EQ(out, c.text);
    }
    EXPECT_FALSE(crypto.SignByPrivateKey("data", out));
    EXPECT_FALSE(crypto.VerifyByPublicKey("data", "sig"));
    EXPECT_FALSE(crypto.InitPublicRSA("-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n"));
    EXPECT_FALSE(crypto.InitPrivateRSA(""));
}

TEST_F(RsaCrypto, FailedChunksAndReloadsLeaveNoKey) {
    std::string out;
    EXPECT_FALSE(crypto_->DecryptByPrivateKey(std::string(256, '\x01'), out));
    EXPECT_EQ(out, "ERROR: RSA_private_decrypt failed!");
    EXPECT_FALSE(crypto_->DecryptByPublicKey(std::string(256, '\x01'), out));
    EXPECT_EQ(out, "ERROR: RSA_public_decrypt failed!");
    EXPECT_FALSE(crypto_->InitPublicRSA("garbage"));
    EXPECT_FALSE(crypto_->EncryptByPublicKey("x", out));
    EXPECT_EQ(out, "ERROR: EncryptByPublicKey: InitPublicRSA has not exec!");
}

}  // namespace
