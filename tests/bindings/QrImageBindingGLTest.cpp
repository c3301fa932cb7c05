// C_sys.GenerateQRImage through the running script host: the texture's pixels are the
// painted symbol, the saved file reads back with zbarimg, failures log their code.
#include <vector>

#include "ResourceGLHost.h"
#include "qrcode/QRCodeUtil.h"
#include "qrcode/ZXObject.h"
#include "script/BuiltinModules.h"
#include "script/sys/SysModule.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/CommandOutput.h"

namespace engine::testing {
namespace {

// The base fixture's SetUp runs first; the module is then installed before the import, which binds
// C_sys for the test's scripts.
class QrImageGL : public ResourceBindingGLTest {
protected:
    void SetUp() override
    {
        ResourceBindingGLTest::SetUp();
        ASSERT_NE(Python::installModule("C_sys", PyInit_C_sys), nullptr);
        run("import C_sys");
    }
};

std::string decodeWithZbar(const std::string& path)
{
    // With -q --raw zbarimg prints just the decoded data and a newline, hence the "\n" in the
    // expectation. The path stands in single quotes, so it must hold none itself.
    return commandOutput("zbarimg -q --raw '" + path + "' 2>/dev/null");
}

TEST_F(QrImageGL, TextureIsTheSymbolAndTheSavedFileDecodes)
{
    const std::string text = "https://example.org/zq?id=42";
    upload("path = os.path.join(folder, 'qr.png')\n"
           "t = C_sys.GenerateQRImage('" + text + "', 120.0, savePath=path, errorCorrectionLevel=1)");
    EXPECT_EQ(qrcode::registeredObjectCount(), 0u);
    ASSERT_EQ(evalText("(type(t).__name__, t.GetContentSizeInPixels())"), "('CTexture2D', (120.0, 120.0))");
    // The generator's own painting, white and black, is what the texture holds.
    std::vector<uint8_t> expected(120 * 120 * 4);
    ASSERT_EQ(qrcode::GenerateQRCode(text, 120, 120, expected.data(), 0xFFFFFFFF, 0x00FF0000, 32, 1), 0);
    Python::PyRef dump = eval("t.DumpPixelData()[0]");
    ASSERT_TRUE(PyBytes_Check(dump.get()));
    std::string pixels(PyBytes_AS_STRING(dump.get()), PyBytes_GET_SIZE(dump.get()));
    ASSERT_EQ(pixels.size(), expected.size());
    // Compared as a bool, so a mismatch does not print two strings of 57,600 bytes.
    EXPECT_TRUE(pixels == std::string(expected.begin(), expected.end()));
    // (0, 0) lies in the light margin, (10, 10) on a dark module.
    EXPECT_EQ(evalText("(t.GetPixel(0, 0), t.GetPixel(10, 10))"), "((255, 255, 255, 255), (0, 0, 0, 255))");
    // The skip comes after the pixel checks, so these count even without the tool.
    if (system("command -v zbarimg > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    EXPECT_EQ(decodeWithZbar(evalText("path")), text + "\n");
}

TEST_F(QrImageGL, FailuresLogTheirCodeAndAnswerNone)
{
    struct Case {
        const char* call;
        const char* line;
    } cases[] = {
        {"C_sys.GenerateQRImage('', 64.0)", "ERROR:GenerateQRCode error code:-2"},
        {"C_sys.GenerateQRImage('a' * 1300, 64.0, errorCorrectionLevel=7)", "ERROR:GenerateQRCode error code:-3"},
        {"C_sys.GenerateQRImage('x', 0.0)", "ERROR:GenerateQRCode error code:-1"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, beside the call whose line it has to catch.
        CapturedErrors errors;
        EXPECT_EQ(evalText(std::string("repr(") + c.call + ")"), "None") << c.call;
        EXPECT_TRUE(errors.contains(c.line)) << c.call << "\n" << errors.joined();
    }
    // The next good generation leaves nothing behind.
    upload("t = C_sys.GenerateQRImage('12345', 21.0)");
    // Five digits fit the smallest QR symbol, 21 modules wide. At 21 pixels each module is one
    // pixel and no margin remains, so the corner pixel is the finder's dark corner, unlike the
    // light corner of the 120-pixel texture above.
    EXPECT_EQ(evalText("t.GetPixel(0, 0)"), "(0, 0, 0, 255)");
    EXPECT_EQ(qrcode::registeredObjectCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
