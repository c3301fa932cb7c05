// The real program serves C_sys.GenerateQRImage without a level as a game calls it: the texture
// and the saved file are the level M symbol (the encoder's own painting at level 1), not level L.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qrcode/QRCodeUtil.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

const char* const kQrGame = R"(
import os
import C_object as C
import C_sys

def Start():
    t = C_sys.GenerateQRImage('zq level', 84.0, savePath=os.path.abspath('../qr.png'))
    data, bpp = t.DumpPixelData()
    with open('../qr.rgba', 'wb') as f:
        f.write(data)
    event('%s %d' % (t.GetContentSizeInPixels(), bpp))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(C.CScene())

def Loop(time):
    return 1
)";

constexpr int kSide = 84;

std::vector<unsigned char> painting(int level) {
    std::vector<unsigned char> pixels(kSide * kSide * 4);
    EXPECT_EQ(engine::qrcode::GenerateQRCode("zq level", kSide, kSide, pixels.data(), 0xFFFFFFFF, 0x00FF0000, 32, level),
              0);
    return pixels;
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The RGBA colour of pixel i.
std::vector<int> colourAt(const std::vector<unsigned char>& rgba, std::size_t i) {
    return {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
}

TEST(QrImageEndToEnd, AnImageMadeWithoutALevelIsLevelM) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kQrGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"(84.0, 84.0) 4"})) << result.output << result.engineLog;

    const std::vector<unsigned char> levelM = painting(1), levelL = painting(0);
    // The first pixel where the two levels differ (in the format information beside the finders).
    std::size_t differing = 0;
    while (differing < levelM.size() / 4 && colourAt(levelM, differing) == colourAt(levelL, differing)) ++differing;
    ASSERT_LT(differing, levelM.size() / 4);

    const std::vector<unsigned char> texture = readBytes(root.path() + "/qr.rgba");
    ASSERT_EQ(texture.size(), levelM.size());
    EXPECT_EQ(colourAt(texture, differing), colourAt(levelM, differing)) << "pixel " << differing;
    EXPECT_TRUE(texture == levelM);

    const std::string raw = root.path() + "/qr-file.rgba";
    ASSERT_EQ(std::system(("convert '" + root.path() + "/qr.png' -depth 8 rgba:'" + raw + "'").c_str()), 0);
    const std::vector<unsigned char> file = readBytes(raw);
    ASSERT_EQ(file.size(), levelM.size());
    EXPECT_EQ(colourAt(file, differing), colourAt(levelM, differing)) << "pixel " << differing;
    EXPECT_TRUE(file == levelM);
}

}  // namespace
}  // namespace apptest
