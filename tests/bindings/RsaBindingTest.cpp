// CRSACrypto through scripts against keys and data of the openssl command.
#include <cstdlib>

#include "ResourceBindingHost.h"

namespace engine::testing {
namespace {

// Each test gets a fresh 2048-bit key pair from openssl, and a script object r holding both
// halves. Blocks and signatures are therefore 256 bytes long.
class RsaBinding : public ResourceBindingTest {
protected:
    void SetUp() override {
        ResourceBindingTest::SetUp();
        const std::string dir = folder_.string();
        ASSERT_EQ(std::system(("cd '" + dir + "' && openssl genrsa -out priv.pem 2048 2>/dev/null && "
                               "openssl rsa -in priv.pem -pubout -out pub.pem 2>/dev/null").c_str()),
                  0);
        run("priv = open('" + dir + "/priv.pem').read(); pub = open('" + dir + "/pub.pem').read()\n"
            "r = CRSACrypto(); assert r.InitPublicRSA(pub) == 1 and r.InitPrivateRSA(priv) == 1");
    }
    // Runs in the test folder, so commands can use bare file names; 0 means success.
    int shell(const std::string& command) { return std::system(("cd '" + folder_.string() + "' && " + command).c_str()); }
};

TEST_F(RsaBinding, EncryptsInBlocksAndDecryptsEveryByte) {
    // PKCS#1 v1.5 padding takes 11 bytes of each 256-byte block, leaving 245 for data. The 300
    // bytes thus need two blocks, 245 + 55, and give 2 * 256 = 512 bytes of cipher. The zeros at
    // the end would be lost if the length were taken from a terminator.
    run("plain = bytes(range(256)) + b'\\0' * 44\n"  // 300 bytes with zeros inside and at the end
        "ok, cipher = r.EncryptByPublicKey(plain)\n"
        "ok2, back = r.DecryptByPrivateKey(cipher)");
    EXPECT_EQ(evalText("(ok, type(cipher).__name__, len(cipher), ok2, back == plain)"), "(True, 'bytes', 512, True, True)");
    // Text goes in as its UTF-8 bytes and comes back as bytes, not as str.
    run("ok, cipher = r.EncryptByPrivateKey('text \\u4e2d')\nok2, back = r.DecryptByPublicKey(memoryview(cipher))");
    EXPECT_EQ(evalLong("ok == ok2 == 1 and back == 'text \\u4e2d'.encode()"), 1);
    EXPECT_EQ(evalText("r.EncryptByPublicKey(b'')"), "(True, b'')");
    EXPECT_EQ(evalText("(r.InitPublicRSA(pub), r.InitPrivateRSA(priv))"), "(True, True)");
    EXPECT_EQ(evalLong("r.DecryptByPrivateKey(b'\\1' * 256)[0]"), 0);
    EXPECT_EQ(logCount("ERROR: RSA_private_decrypt failed!"), 1);
}

TEST_F(RsaBinding, InteroperatesWithOpenssl) {
    // The explicit length of 14 keeps the zero byte and the "!" after it; a plain literal would
    // end at the zero.
    writeFile("secret.txt", std::string("from openssl\0!", 14));
    ASSERT_EQ(shell("openssl pkeyutl -encrypt -pubin -inkey pub.pem -pkeyopt rsa_padding_mode:pkcs1 "
                    "-in secret.txt -out secret.bin"), 0);
    run("ok, back = r.DecryptByPrivateKey(open('" + folder_.string() + "/secret.bin', 'rb').read())");
    EXPECT_EQ(evalText("(ok, back)"), "(True, b'from openssl\\x00!')");

    // Our signature verifies with openssl, and openssl's with us (data followed by signature).
    run("ok, sig = r.SignByPrivateKey(b'signed data')\n"
        "open('" + folder_.string() + "/sig.bin', 'wb').write(sig)");
    EXPECT_EQ(evalText("(ok, len(sig))"), "(True, 256)");
    // Written without a newline, since the signature covers exactly these 11 bytes.
    writeFile("data.txt", "signed data");
    EXPECT_EQ(shell("openssl dgst -sha1 -verify pub.pem -signature sig.bin data.txt >/dev/null"), 0);
    ASSERT_EQ(shell("openssl dgst -sha1 -sign priv.pem -out theirs.bin data.txt"), 0);
    run("theirs = open('" + folder_.string() + "/theirs.bin', 'rb').read()");
    EXPECT_EQ(evalText("r.VerifyByPublicKey(b'signed data' + theirs)"), "(True, b'')");
    // One changed letter in the data must break the signature.
    EXPECT_EQ(evalLong("r.VerifyByPublicKey(b'signed datA' + theirs)[0]"), 0);
    // 100 bytes are too few to hold even a signature.
    EXPECT_EQ(evalLong("r.VerifyByPublicKey(theirs[:100])[0]"), 0);
}

TEST_F(RsaBinding, MissingAndBrokenKeys) {
    run("e = CRSACrypto()");
    EXPECT_EQ(evalText("e.EncryptByPublicKey(b'x')"), "(False, b'ERROR: EncryptByPublicKey: InitPublicRSA has not exec!')");
    EXPECT_EQ(evalText("e.DecryptByPrivateKey(b'x')"), "(False, b'ERROR: DecryptByPrivateKey: InitPrivateRSA has not exec!')");
    EXPECT_EQ(evalText("e.SignByPrivateKey(b'x')"), "(False, b'')");
    // 300 bytes would be long enough for data and a signature, so it is the missing key that fails
    // here.
    EXPECT_EQ(evalLong("e.VerifyByPublicKey(b'x' * 300)[0]"), 0);
    // A broken key replaces the good one with none.
    EXPECT_EQ(evalText("r.InitPrivateRSA(priv[:200])"), "False");
    EXPECT_EQ(evalText("r.DecryptByPrivateKey(b'x')"), "(False, b'ERROR: DecryptByPrivateKey: InitPrivateRSA has not exec!')");
    EXPECT_EQ(logCount("Failed to create private RSA"), 1);
}

TEST_F(RsaBinding, DeadWrappersAndBadArguments) {
    // __new__ without __init__ leaves a wrapper with no engine object behind it; its methods log a
    // warning and answer None instead of raising.
    run("d = CRSACrypto.__new__(CRSACrypto)");
    EXPECT_EQ(evalText("d.EncryptByPublicKey(b'x')"), "None");
    EXPECT_EQ(evalText("d.InitPublicRSA(pub)"), "None");
    EXPECT_EQ(logCount("Warning: RSACrypto EncryptByPublicKey failed!("), 1);
    EXPECT_EQ(logCount("Warning: RSACrypto InitPublicRSA failed!("), 1);
    EXPECT_EQ(raised("r.EncryptByPublicKey(5)"), "TypeError");
    EXPECT_EQ(logCount("RSACrypto::EncryptByPublicKey"), 1);
    EXPECT_EQ(raised("r.VerifyByPublicKey()"), "TypeError");
    // Keys must be str, although the data methods take bytes as well.
    EXPECT_EQ(raised("r.InitPublicRSA(b'x')"), "TypeError");
}

}  // namespace
}  // namespace engine::testing
