// The sample game end to end: the real program runs sample/ for a fixed number of frames;
// its scripts build the scene, and the last frame's pixels and the scripts' lines are checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;  // rows top first
    // The pixel at x, y with y growing upwards (the scene's coordinates), as r, g, b.
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return {bgra[i + 2], bgra[i + 1], bgra[i]};
    }
    // How many pixels of the window x in [x0, x1), y in [y0, y1) the predicate accepts.
    template <class Accept>
    int count(int x0, int x1, int y0, int y1, Accept accept) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += accept(at(x, y));
        return n;
    }
};
using Rgb = std::array<int, 3>;

class SampleScene : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zq-sample-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Runs the sample for the frames; answers its output.
    std::string runSample(int frames) {
        const std::string command = "ZQ_GAME_ROOT='" + (root_ / "game").string() + "' ZQ_SAMPLE_FRAMES=" +
                                    std::to_string(frames) + " ZQ_SAMPLE_CAPTURE='" + capturePath() +
                                    "' timeout 120 '" ZQ_SOURCE_ROOT "/scripts/run-sample.sh' '" ZQGAME_PROGRAM "' 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
            status_ = pclose(pipe);
        }
        return output;
    }
    std::string capturePath() const { return (root_ / "last-frame.bin").string(); }
    Frame lastFrame() const {
        std::ifstream in(capturePath(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Frame frame;
        if (bytes.size() < 8) return frame;
        auto word = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
        frame.width = word(0);
        frame.height = word(4);
        if (bytes.size() != 8 + static_cast<std::size_t>(frame.width) * frame.height * 4) return Frame{};
        frame.bgra.assign(bytes.begin() + 8, bytes.end());
        return frame;
    }

    std::filesystem::path root_;
    int status_ = -1;
};

TEST_F(SampleScene, ScriptsBuildAndRunTheSceneThatIsDrawn) {
    const std::string output = runSample(120);
    EXPECT_EQ(status_, 0) << output;
    // The scripts' own lines: the cache, both callbacks of the sequence at the moved position,
    // the timer ending itself on its fourth call.
    for (const char* line : {"demo: texture cached True", "demo: arrived right at 400 100", "demo: arrived done at 400 100",
                             "demo: timer ended after 4 ticks", "demo: sheet loaded 7, leaf at (32.0, 0.0, 32.0, 32.0)",
                             "demo: title 6 letters", "main.Loop ends after 120 frames",
                             "demo: shader sprites grey 1 hsl (1, 120, 0, 0)", "demo: caption engine labels",
                             "demo: widgets panel (300.0, 80.0) sheet (128, 128) qr (96.0, 96.0)",
                             "demo: animation set ['sun', 'leaf'] states ['Pulse', 'Spin']",
                             "demo: animation set key frame pulse beat", "demo: animation set ended, now Spin",
                             "demo: armature file 5 loaded (1.0)", "demo: armature bones ['arm', 'body'] movements ['swing']",
                             "demo: armature started swing", "demo: armature arm tick at frame 20",
                             "demo: spine (64, 128) animations ['swing']", "demo: spine event swing on track 0",
                             "demo: spine animation set CSpineAnimation",
                             "demo: particles duration -1.0 additive 1", "demo: particles fountain ran out 1",
                             "demo: effect loop 1", "demo: particles3d repeat 0",
                             "draw3d_demo: streak blend (1, 771), billboard mode 1",
                             "sprite3d_demo: colour table added 1", "sprite3d_demo: wire crate specular power 2.0", "sprite3d_demo: meshes ['crate'], box 91 wide",
                             "sprite3d_demo: bobber loaded 1 with ['crate']", "sprite3d_demo: face dressed 1 with ['face']", "sprite3d_demo: clip bob loaded 1, 2.0 s",
                             "capture_demo: flag captured 1, shown 1", "batch3d_demo: batch loaded 1 with 3 crates",
                             "batch3d_demo: flag batch loaded 1 with 4 flags",
                             "math_demo: ray hits the still sprite at (240, 320, 1)",
                             "math_demo: marker turned 30 degrees about (0, 0, 1), corner at (827, 213)"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    }
    const Frame frame = lastFrame();
    ASSERT_EQ(frame.width, 960);
    ASSERT_EQ(frame.height, 640);
    const std::array<int, 3> background{30, 60, 120}, red{220, 40, 40}, yellow{250, 220, 60};
    EXPECT_EQ(frame.at(5, 5), background);
    EXPECT_EQ(frame.at(100, 100), background);   // where the moving sprite started
    EXPECT_EQ(frame.at(240, 320), yellow);       // the still sprite's centre
    EXPECT_EQ(frame.at(240, 320 + 40), red);     // turned by 45 degrees: a diamond
    EXPECT_EQ(frame.at(240 + 40, 320), red);
    EXPECT_EQ(frame.at(240 + 28, 320 + 28), background);
    EXPECT_EQ(frame.at(400, 100), yellow);       // moved 300 to the right
    EXPECT_EQ(frame.at(400 + 60, 100 + 60), red);  // and scaled to twice its size
    EXPECT_EQ(frame.at(400 + 70, 100), background);
    // The sheet's sun, twice its size, and the leaf's frame beside it.
    const std::array<int, 3> sun{246, 192, 32}, leaf{64, 176, 64};
    EXPECT_EQ(frame.at(720, 480), sun);
    EXPECT_EQ(frame.at(720 + 40, 480 + 40), background);  // outside the circle
    EXPECT_EQ(frame.at(800, 480 - 8), leaf);
    // The armature's sun body, bobbing between y 470 and 488, with its leaf arm to the right.
    EXPECT_EQ(frame.at(260, 478), sun);
    EXPECT_EQ(frame.at(260, 440), background);
    // The QR code of 25 modules at 3 pixels, centred at (70, 580) in its 96-pixel texture: the
    // top-left finder's dark corner and ring, its light inner ring and the white border.
    const std::array<int, 3> qrDark{0, 0, 0}, qrLight{255, 255, 255};
    EXPECT_EQ(frame.at(33, 617), qrDark);
    EXPECT_EQ(frame.at(36, 614), qrLight);
    EXPECT_EQ(frame.at(42, 608), qrDark);
    EXPECT_EQ(frame.at(25, 625), qrLight);
    // The draw node: a solid green circle, a yellow segment, a red triangle with a white border.
    EXPECT_EQ(frame.at(840, 380), (std::array<int, 3>{60, 200, 90}));
    EXPECT_EQ(frame.at(800, 220), (std::array<int, 3>{60, 200, 90}));  // the marker placed by a script matrix
    EXPECT_EQ(frame.at(650, 420), yellow);
    EXPECT_EQ(frame.at(650, 350), red);
    // The 3D draw node's wire box and purple triangle, the billboard's block and the streak's
    // ribbon swept around its turning arm.
    EXPECT_EQ(frame.at(850, 270), (std::array<int, 3>{250, 250, 250}));
    EXPECT_EQ(frame.at(870, 290), (std::array<int, 3>{250, 250, 250}));
    EXPECT_EQ(frame.at(870, 270), background);
    EXPECT_EQ(frame.at(910, 260), (std::array<int, 3>{200, 60, 220}));
    EXPECT_EQ(frame.at(110, 210), yellow);
    EXPECT_EQ(frame.at(122, 210), red);
    EXPECT_GT(frame.count(420, 501, 200, 281, [&](const Rgb& p) { return p != background; }), 1000);
    EXPECT_EQ(frame.at(460, 240), background);  // inside the hilt's circle
    // The turned crate from its model file: the block's red and the yellow square of the face
    // turned left, nothing beside it; the spinning crate's face centre.
    EXPECT_EQ(frame.at(330, 560), red);
    EXPECT_EQ(frame.at(308, 560), yellow);
    EXPECT_EQ(frame.at(380, 560), background);
    EXPECT_EQ(frame.at(330, 615), background);
    EXPECT_EQ(frame.at(420, 560), yellow);
    // The crate loaded on worker 0, bobbing between y 545 and 575 at x 520 under its clip.
    const std::array<int, 3> bobber = frame.at(520, 560);
    EXPECT_TRUE(bobber == red || bobber == yellow) << bobber[0] << " " << bobber[1] << " " << bobber[2];
    EXPECT_EQ(frame.at(520, 605), background);
    EXPECT_EQ(frame.at(470, 560), background);
    // The captured flag at (430, 440), rising and turning through its frames: 12 pixels right of
    // its centre always lies on its red, never on the yellow centre.
    EXPECT_EQ(frame.at(442, 440), red);
    EXPECT_EQ(frame.at(430, 490), background);
    EXPECT_EQ(frame.at(380, 440), background);
    // The third crate, turned as the first, its red and green swapped by the colour table.
    EXPECT_EQ(frame.at(640, 560), (std::array<int, 3>{40, 220, 40}));
    EXPECT_EQ(frame.at(618, 560), (std::array<int, 3>{220, 250, 60}));
    // The wire crate: its faces with the black lines of their triangles' edges over them.
    int wire = 0, faces = 0;
    for (int x = 750; x <= 790; ++x) {
        const std::array<int, 3> p = frame.at(x, 575);
        wire += p == std::array<int, 3>{0, 0, 0};
        faces += p == red || p == yellow;
    }
    EXPECT_GT(wire, 1);
    EXPECT_GT(faces, 10);
    // The dressed cube shows the sheet's sun or leaf, never the file's own block.
    const std::array<int, 3> face = frame.at(890, 560);
    EXPECT_TRUE(face == sun || face == leaf) << face[0] << " " << face[1] << " " << face[2];
    // Shader sprites of the block: grey, lit, its hue turned by a third (yellow's channels rotate).
    EXPECT_EQ(frame.at(580, 220), (std::array<int, 3>{215, 215, 215}));
    EXPECT_EQ(frame.at(580 + 20, 220), (std::array<int, 3>{78, 78, 78}));  // the red border, grey
    EXPECT_EQ(frame.at(660, 220), (std::array<int, 3>{255, 255, 120}));
    const std::array<int, 3> turned = frame.at(740, 220);
    EXPECT_NEAR(turned[0], 60, 2);
    EXPECT_NEAR(turned[1], 250, 2);
    EXPECT_NEAR(turned[2], 220, 2);
    // The advance sprite below the sun shows the sun or the leaf.
    const std::array<int, 3> glow = frame.at(720, 480 - 90 - 8);
    EXPECT_TRUE(glow == sun || glow == leaf) << glow[0] << " " << glow[1] << " " << glow[2];
    // The animation set: its sun at the set's place, the leaf beside it: its red, which the tint
    // keeps, doubled back to itself by the animation sprite's program; green and blue tinted.
    EXPECT_EQ(frame.at(100, 460), sun);
    const std::array<int, 3> setLeaf = frame.at(160, 460 - 8);
    EXPECT_NEAR(setLeaf[0], leaf[0], 4);
    EXPECT_GT(setLeaf[1], setLeaf[0]);
    // The animation set's Spine skeleton, grey: the block's yellow centre and red border.
    EXPECT_EQ(frame.at(160, 206), (std::array<int, 3>{215, 215, 215}));
    EXPECT_EQ(frame.at(145, 206), (std::array<int, 3>{78, 78, 78}));
    EXPECT_EQ(frame.at(132, 206), background);
    // The effect's sparks rising from (360, 170), added onto the background (gold or, with its
    // HSL on, blue-green).
    const int backgroundSum = background[0] + background[1] + background[2];
    EXPECT_GT(frame.count(300, 420, 150, 380, [&](const Rgb& p) { return p[0] + p[1] + p[2] > backgroundSum + 90; }), 1000);
    // The 3D particle flare: warm sparks added from (150, 320) upwards, nothing below or beside.
    for (const int y : {322, 330}) {
        const std::array<int, 3> spark = frame.at(150, y);
        EXPECT_TRUE(spark[0] > 200 && spark[1] > 150 && spark[2] < 130) << y << ": " << spark[0] << " " << spark[1] << " " << spark[2];
    }
    EXPECT_EQ(frame.at(150, 300), background);
    EXPECT_EQ(frame.at(175, 330), background);
    // Its crates: one model of the crate per particle rising from (510, 470), turned with the system:
    // red faces with their texture's yellow squares, counted over the column since the squares move.
    const auto isRed = [&](const Rgb& p) { return p == red; };
    const auto isYellow = [&](const Rgb& p) { return p == yellow; };
    EXPECT_GT(frame.count(475, 546, 450, 515, isRed), 1000);
    EXPECT_GT(frame.count(475, 546, 450, 515, isYellow), 25);
    EXPECT_EQ(frame.at(510, 440), background);
    EXPECT_EQ(frame.at(470, 470), background);
    EXPECT_EQ(frame.at(550, 470), background);
    // The model emitter's crates rising from (660, 80): whole crate faces, red with the yellow
    // square of their texture, at 24 times the model's size, nothing beside the column.
    EXPECT_GT(frame.count(640, 680, 70, 180, isRed), 400);
    EXPECT_GT(frame.count(640, 680, 70, 180, isYellow), 20);
    for (const int y : {90, 120, 150}) {
        EXPECT_EQ(frame.at(635, y), background) << y;
        EXPECT_EQ(frame.at(685, y), background) << y;
    }
    // The batch node's three crates in a row at (855, 895, 935) by 490: each one's red faces with
    // the yellow squares of their texture; background between, around and beside the row.
    for (const int x0 : {855, 895, 935}) {
        EXPECT_GT(frame.count(x0 - 17, x0 + 17, 465, 515, isRed), 300) << x0;
        EXPECT_GT(frame.count(x0 - 17, x0 + 17, 465, 515, isYellow), 10) << x0;
    }
    for (const auto& [x, y] : {std::pair{870, 490}, std::pair{917, 490}, std::pair{835, 490}, std::pair{955, 490},
                               std::pair{895, 525}, std::pair{895, 460}})
        EXPECT_EQ(frame.at(x, y), background) << x << " " << y;
    // The animated batch's four flags at (40, 90, 140, 190) by 410: whatever pose of their wave
    // each shows, its red square lies within 23 pixels of its place; background between them.
    for (const int x0 : {40, 90, 140, 190}) EXPECT_GT(frame.count(x0 - 22, x0 + 22, 385, 436, isRed), 300) << x0;
    for (const auto& [x, y] : {std::pair{65, 410}, std::pair{115, 410}, std::pair{165, 410}, std::pair{10, 410},
                               std::pair{215, 410}, std::pair{90, 380}, std::pair{40, 440}})
        EXPECT_EQ(frame.at(x, y), background) << x << " " << y;
    // The frame statistics' glyphs, white, in the top-left corner.
    EXPECT_GT(frame.count(8, 200, 560, 636, [](const Rgb& p) { return p == Rgb{255, 255, 255}; }), 50);
    // The title's letters cover part of their box.
    EXPECT_GT(frame.count(600, 800, 540, 600, [](const Rgb& p) { return p[0] > 200; }), 300);
    // The caption's red outline along the bottom and the batch's white letters above it.
    EXPECT_GT(frame.count(40, 280, 20, 60, [](const Rgb& p) { return p[0] > 180 && p[1] < 90; }), 100);
    EXPECT_GT(frame.count(40, 300, 70, 95, [](const Rgb& p) { return p[1] > 200; }), 100);
}

}  // namespace
}  // namespace engine::testing
