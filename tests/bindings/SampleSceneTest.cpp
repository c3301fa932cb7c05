// The sample game end to end: the real program tours sample/'s pages, showing each for a fixed
// number of frames and then while it still waits for what it shows (a busy machine's background
// work is late); every page's last frame and the scripts' lines are checked.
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

const Rgb background{30, 60, 120}, red{220, 40, 40}, yellow{250, 220, 60}, sun{246, 192, 32}, leaf{64, 176, 64};
const Rgb grey{215, 215, 215}, greyBorder{78, 78, 78};
constexpr int kFramesPerPage = 90;

class SampleScene : public ::testing::Test {
protected:
    // Tours the sample once: every page's frame and the output are kept. OpenAL's null output
    // stands in for a sound device, so that the sound page's answers are the same on every machine.
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zq-sample-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = new std::filesystem::path(pattern);
        const std::string command = "ALSOFT_DRIVERS=null ZQ_SAMPLE_ROOT='" + (*root_ / "game").string() + "' ZQ_SAMPLE_TOUR=" +
                                    std::to_string(kFramesPerPage) + " ZQ_SAMPLE_CAPTURE='" + capturePath() +
                                    "' timeout 240 '" ZQ_SOURCE_ROOT "/scripts/run-sample.sh' '" ZQGAME_PROGRAM "' 2>&1";
        output_ = new std::string;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output_->append(buffer, n);
            status_ = pclose(pipe);
        }
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*root_);
        delete root_;
        delete output_;
    }
    static int countOf(const std::string& text) {
        int n = 0;
        for (std::size_t at = output_->find(text); at != std::string::npos; at = output_->find(text, at + 1)) ++n;
        return n;
    }
    // The frames the tour held its pages for past their own, from its "held" lines.
    static int heldFrames() {
        int frames = 0;
        for (std::size_t at = output_->find("pages: page "); at != std::string::npos;
             at = output_->find("pages: page ", at + 1)) {
            int page = 0, held = 0;
            if (std::sscanf(output_->c_str() + at, "pages: page %d held %d more frames", &page, &held) == 2)
                frames += held;
        }
        return frames;
    }
    static std::string capturePath() { return (*root_ / "page").string(); }
    // The last frame of a page, numbered from 1.
    static Frame page(int number) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".%02d", number);
        std::ifstream in(capturePath() + suffix, std::ios::binary);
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
    // The page's frame with its title bar and key line checked: the bars' colour beside their
    // text, the title's white letters and the key line's pale yellow ones.
    static Frame checkedPage(int number) {
        Frame frame = page(number);
        EXPECT_EQ(frame.width, 960) << number;
        EXPECT_EQ(frame.height, 640) << number;
        if (frame.width != 960 || frame.height != 640) return Frame{};
        const Rgb bar{20, 28, 44};
        EXPECT_EQ(frame.at(950, 620), bar) << number;
        EXPECT_EQ(frame.at(950, 12), bar) << number;
        EXPECT_GT(frame.count(12, 300, 606, 634, [](const Rgb& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }), 80)
            << number;
        EXPECT_GT(frame.count(10, 300, 3, 22, [](const Rgb& p) { return p[0] > 120 && p[0] > p[2] + 25; }), 80) << number;
        return frame;
    }

    static std::filesystem::path* root_;
    static std::string* output_;
    static int status_;
};
std::filesystem::path* SampleScene::root_ = nullptr;
std::string* SampleScene::output_ = nullptr;
int SampleScene::status_ = -1;

void checkGamePage(const Frame& frame) {
    // The map at its origin corner: grass, the rock wall of column 15, the water of column 0.
    EXPECT_EQ(frame.at(100, 100), (Rgb{72, 152, 72}));
    EXPECT_EQ(frame.at(325, 178), (Rgb{128, 116, 104}));
    EXPECT_EQ(frame.at(10, 300), (Rgb{40, 90, 170}));
    // The hero (the block at half size) at its start cell (10, 10), the sun-frame gem at (19, 14).
    EXPECT_EQ(frame.at(221, 221), yellow);
    EXPECT_EQ(frame.at(231, 221), red);
    EXPECT_EQ(frame.at(245, 221), (Rgb{72, 152, 72}));
    EXPECT_EQ(frame.at(409, 304), sun);
    // The panel on the right with the score's white letters; no gem yet, so no progress bar.
    EXPECT_EQ(frame.at(940, 400), (Rgb{24, 34, 56}));
    EXPECT_GT(frame.count(730, 900, 555, 590, [](const Rgb& p) { return p[0] > 200 && p[2] > 200; }), 100);
    EXPECT_EQ(frame.at(750, 524), (Rgb{24, 34, 56}));
}

void checkSpritesPage(const Frame& frame) {
    EXPECT_EQ(frame.at(5, 40), background);
    EXPECT_EQ(frame.at(100, 100), background);   // where the moving sprite started
    EXPECT_EQ(frame.at(240, 320), yellow);       // the still sprite's centre
    EXPECT_EQ(frame.at(240, 320 + 40), red);     // turned by 45 degrees: a diamond
    EXPECT_EQ(frame.at(240 + 40, 320), red);
    EXPECT_EQ(frame.at(240 + 28, 320 + 28), background);
    EXPECT_EQ(frame.at(400, 100), yellow);       // moved 300 to the right
    EXPECT_EQ(frame.at(400 + 60, 100 + 60), red);  // and scaled to twice its size
    EXPECT_EQ(frame.at(400 + 70, 100), background);
    // The sheet's sun, twice its size, and the leaf's frame beside it.
    EXPECT_EQ(frame.at(720, 480), sun);
    EXPECT_EQ(frame.at(720 + 40, 480 + 40), background);  // outside the circle
    EXPECT_EQ(frame.at(800, 480 - 8), leaf);
    // The advance sprite below the sun shows the sun or the leaf.
    const Rgb glow = frame.at(720, 480 - 90 - 8);
    EXPECT_TRUE(glow == sun || glow == leaf) << glow[0] << " " << glow[1] << " " << glow[2];
    // The draw node: a solid green circle, a yellow segment, a red triangle with a white border;
    // the marker placed by a script matrix.
    EXPECT_EQ(frame.at(840, 380), (Rgb{60, 200, 90}));
    EXPECT_EQ(frame.at(800, 220), (Rgb{60, 200, 90}));
    EXPECT_EQ(frame.at(650, 300), yellow);
    EXPECT_EQ(frame.at(650, 350), red);
    // The frame statistics' white glyphs in the top-left corner.
    EXPECT_GT(frame.count(8, 260, 500, 590, [](const Rgb& p) { return p == Rgb{255, 255, 255}; }), 50);
}

void checkLabelsPage(const Frame& frame) {
    // The FreeType title's letters, the caption's red outline, the batch's white letters, the
    // system-font label and the edit box's grey prompt.
    EXPECT_GT(frame.count(600, 800, 480, 545, [](const Rgb& p) { return p[0] > 200; }), 300);
    EXPECT_GT(frame.count(40, 280, 440, 480, [](const Rgb& p) { return p[0] > 180 && p[1] < 90; }), 100);
    EXPECT_GT(frame.count(40, 300, 380, 405, [](const Rgb& p) { return p[1] > 200; }), 100);
    EXPECT_GT(frame.count(100, 260, 330, 355, [](const Rgb& p) { return p[1] > 200; }), 50);
    EXPECT_GT(frame.count(40, 260, 222, 250, [&](const Rgb& p) { return p != background && p[0] > 100; }), 50);
    EXPECT_EQ(frame.at(400, 300), background);
}

void checkShaderPage(const Frame& frame) {
    // Grey, lit, its hue turned by a third (yellow's channels rotate).
    EXPECT_EQ(frame.at(160, 320), grey);
    EXPECT_EQ(frame.at(160 + 20, 320), greyBorder);  // the red border, grey
    EXPECT_EQ(frame.at(320, 320), (Rgb{255, 255, 120}));
    const Rgb turned = frame.at(480, 320);
    EXPECT_NEAR(turned[0], 60, 2);
    EXPECT_NEAR(turned[1], 250, 2);
    EXPECT_NEAR(turned[2], 220, 2);
    EXPECT_EQ(frame.at(240, 320), background);
}

void checkWidgetsPage(const Frame& frame) {
    // The 9-slice panel's red border and stretched yellow centre; the middle page (green); the
    // radial sweep's yellow centre, which it covers at every point of its cycle.
    EXPECT_EQ(frame.at(70, 490), red);
    EXPECT_EQ(frame.at(200, 490), yellow);
    EXPECT_EQ(frame.at(540, 480), (Rgb{60, 200, 90}));
    EXPECT_EQ(frame.at(780, 480), yellow);
    // The QR code of 25 modules at 3 pixels, centred at (160, 200) in its 96-pixel texture: the
    // top-left finder's dark corner and ring, its light inner ring and the white border.
    EXPECT_EQ(frame.at(123, 237), (Rgb{0, 0, 0}));
    EXPECT_EQ(frame.at(126, 234), (Rgb{255, 255, 255}));
    EXPECT_EQ(frame.at(132, 228), (Rgb{0, 0, 0}));
    EXPECT_EQ(frame.at(115, 245), (Rgb{255, 255, 255}));
    EXPECT_EQ(frame.at(400, 300), background);
}

void checkRenderTargetPage(const Frame& frame) {
    EXPECT_EQ(frame.at(300, 300), (Rgb{230, 180, 40}));  // the badge's gold
    EXPECT_EQ(frame.at(300, 320), (Rgb{60, 30, 10}));    // and its stripe
    EXPECT_EQ(frame.at(620, 320), (Rgb{250, 250, 250}));  // the tile's dot
    EXPECT_EQ(frame.at(589, 320), (Rgb{40, 170, 160}));   // its teal, sharp to the edge
    EXPECT_EQ(frame.at(586, 320), background);
}

void checkPostProcessingPage(const Frame& frame) {
    // Bloom: the left crate's red face brightened to full red, and a red glow beside its edge,
    // fading to the bare background.
    const Rgb face = frame.at(160, 330);
    EXPECT_EQ(face[0], 255);
    EXPECT_GT(face[1], red[1] + 40);
    const Rgb glow = frame.at(202, 310);
    EXPECT_GT(glow[0], background[0] + 30);
    EXPECT_EQ(frame.at(214, 310), background);
    // The scene's fog on the middle crate's material: its red four fifths of the way to orange,
    // its edge as sharp as without.
    for (const int x : {398, 406}) {
        const Rgb fogged = frame.at(x, 330);
        EXPECT_NEAR(fogged[0], 236, 3) << x;
        EXPECT_NEAR(fogged[1], 128, 3) << x;
        EXPECT_NEAR(fogged[2], 40, 3) << x;
    }
    EXPECT_EQ(frame.at(454, 330), background);
    // The custom effect: right of x 640 between the bars, the red, green and yellow squares and
    // the background turned to their luma; left of it and in the bars, the colours as drawn.
    EXPECT_EQ(frame.at(800, 190), (Rgb{94, 94, 94}));
    EXPECT_EQ(frame.at(800, 310), (Rgb{146, 146, 146}));
    EXPECT_EQ(frame.at(800, 430), (Rgb{211, 211, 211}));
    EXPECT_EQ(frame.at(700, 330), (Rgb{58, 58, 58}));
    EXPECT_EQ(frame.at(600, 200), background);
}

void checkSkeletonPage(const Frame& frame) {
    // The Spine skeleton's body standing at (150, 100): the block's red and yellow centre.
    EXPECT_EQ(frame.at(100, 110), red);
    EXPECT_EQ(frame.at(118, 132), yellow);
    EXPECT_EQ(frame.at(118, 90), background);
    // The armature's sun body, bobbing between y 250 and 268, with its leaf arm to the right.
    EXPECT_EQ(frame.at(650, 258), sun);
    EXPECT_EQ(frame.at(650, 220), background);
    // The animation set: its sun at the set's place, the leaf beside it: its red, which the tint
    // keeps, doubled back to itself by the animation sprite's program; green and blue tinted.
    EXPECT_EQ(frame.at(200, 470), sun);
    const Rgb setLeaf = frame.at(260, 470 - 8);
    EXPECT_NEAR(setLeaf[0], leaf[0], 4);
    EXPECT_GT(setLeaf[1], setLeaf[0]);
    // The animation set's Spine skeleton, grey: the block's yellow centre and red border.
    EXPECT_EQ(frame.at(400, 206), grey);
    EXPECT_EQ(frame.at(385, 206), greyBorder);
    EXPECT_EQ(frame.at(372, 206), background);
}

void checkModelPage(const Frame& frame) {
    // The turned crate from its model file: the block's red and the yellow square of the face
    // turned left, nothing beside it; the spinning crate's face centre.
    EXPECT_EQ(frame.at(330, 400), red);
    EXPECT_EQ(frame.at(308, 400), yellow);
    EXPECT_EQ(frame.at(380, 400), background);
    EXPECT_EQ(frame.at(330, 455), background);
    EXPECT_EQ(frame.at(420, 400), yellow);
    // The crate loaded on worker 0, its centre bobbing between y 385 and 415 at x 520 under its
    // clip: wherever the frame caught it, its column there is one run of the crate's 30 pixels,
    // all of them red, yellow or the texture's blends of them as it turns.
    int first = -1, last = -1;
    for (int y = 360; y < 440; ++y) {
        const Rgb p = frame.at(520, y);
        if (p == background) continue;
        EXPECT_TRUE(p[0] >= 220 && p[2] <= 60 && (last < 0 || last == y - 1)) << y << ": " << p[0] << " " << p[1] << " " << p[2];
        if (first < 0) first = y;
        last = y;
    }
    EXPECT_NEAR(last - first + 1, 30, 2);
    EXPECT_GE(first + last, 2 * 385 - 2);
    EXPECT_LE(first + last, 2 * 415 + 2);
    EXPECT_EQ(frame.at(520, 445), background);
    EXPECT_EQ(frame.at(470, 400), background);
    // The third crate, turned as the first, its red and green swapped by the colour table.
    EXPECT_EQ(frame.at(640, 400), (Rgb{40, 220, 40}));
    EXPECT_EQ(frame.at(618, 400), (Rgb{220, 250, 60}));
    // The wire crate: its faces with the black lines of their triangles' edges over them.
    EXPECT_GT(frame.count(750, 791, 395, 436, [](const Rgb& p) { return p == Rgb{0, 0, 0}; }), 20);
    EXPECT_GT(frame.count(750, 791, 395, 436, [&](const Rgb& p) { return p == red || p == yellow; }), 300);
    // The dressed cube shows the sheet's sun or leaf, never the file's own block.
    const Rgb face = frame.at(890, 400);
    EXPECT_TRUE(face == sun || face == leaf) << face[0] << " " << face[1] << " " << face[2];
}

void checkBatchPage(const Frame& frame) {
    const auto isRed = [&](const Rgb& p) { return p == red; };
    const auto isYellow = [&](const Rgb& p) { return p == yellow; };
    // The captured flag at (430, 440), rising and turning through its frames: 12 pixels right of
    // its centre always lies on its red, never on the yellow centre.
    EXPECT_EQ(frame.at(442, 440), red);
    EXPECT_EQ(frame.at(430, 490), background);
    EXPECT_EQ(frame.at(380, 440), background);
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
}

void checkDrawingPage(const Frame& frame) {
    // The 3D draw node's wire box and purple triangle, the billboard's block and the streak's
    // ribbon swept around its turning arm.
    EXPECT_EQ(frame.at(850, 270), (Rgb{250, 250, 250}));
    EXPECT_EQ(frame.at(870, 290), (Rgb{250, 250, 250}));
    EXPECT_EQ(frame.at(870, 270), background);
    EXPECT_EQ(frame.at(910, 260), (Rgb{200, 60, 220}));
    EXPECT_EQ(frame.at(110, 210), yellow);
    EXPECT_EQ(frame.at(122, 210), red);
    EXPECT_GT(frame.count(420, 501, 200, 281, [&](const Rgb& p) { return p != background; }), 1000);
    EXPECT_EQ(frame.at(460, 240), background);  // inside the hilt's circle
}

void checkEffectsPage(const Frame& frame) {
    const auto isRed = [&](const Rgb& p) { return p == red; };
    const auto isYellow = [&](const Rgb& p) { return p == yellow; };
    // The effect's sparks rising from (360, 170), added onto the background (gold or, with its
    // HSL on, blue-green).
    const int backgroundSum = background[0] + background[1] + background[2];
    EXPECT_GT(frame.count(300, 420, 150, 380, [&](const Rgb& p) { return p[0] + p[1] + p[2] > backgroundSum + 90; }), 1000);
    // The 3D particle flare: warm sparks added from (150, 320) upwards, nothing below or beside.
    for (const int y : {322, 330}) {
        const Rgb spark = frame.at(150, y);
        EXPECT_TRUE(spark[0] > 200 && spark[1] > 150 && spark[2] < 130) << y << ": " << spark[0] << " " << spark[1] << " " << spark[2];
    }
    EXPECT_EQ(frame.at(150, 300), background);
    EXPECT_EQ(frame.at(175, 330), background);
    // Its crates: one model of the crate per particle rising from (510, 470), turned with the system:
    // red faces with their texture's yellow squares, counted over the column since the squares move.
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
}

void checkParticlePage(const Frame& frame) {
    const int backgroundSum = background[0] + background[1] + background[2];
    // The steady fountain at (640, 260) always has sparks in the air; the one at (320, 260) keeps
    // stopping and starting again.
    EXPECT_GT(frame.count(590, 691, 200, 420, [&](const Rgb& p) { return p[0] + p[1] + p[2] > backgroundSum + 150; }), 30);
    EXPECT_EQ(frame.at(480, 260), background);
    EXPECT_EQ(frame.at(800, 260), background);
}

void checkChatPage(const Frame& frame) {
    EXPECT_GT(frame.count(40, 700, 320, 350, [](const Rgb& p) { return p[0] > 200 && p[2] > 200; }), 300);
    EXPECT_EQ(frame.at(880, 330), yellow);  // the arrow towards it
    EXPECT_EQ(frame.at(880, 250), background);
}

// The three lines of white text a page writes at 440, 390 and 340 from x 60, each shown.
void checkTextLines(const Frame& frame) {
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(frame.count(60, 900, 440 - 50 * row, 465 - 50 * row, [](const Rgb& p) { return p == Rgb{255, 255, 255}; }),
                  300)
            << row;
    EXPECT_EQ(frame.at(40, 300), background);
}

void checkScreenshotPage(const Frame& frame) {
    // The red, yellow and green blocks; the picture of the page at a quarter of its size, centred
    // at (780, 420): the blocks small at its left, its title bar and key line at its top and bottom.
    const Rgb green{60, 200, 90}, bar{20, 28, 44};
    struct Point {
        int x, y;
        Rgb colour;
    };
    for (const Point& p : {Point{120, 420, red}, Point{260, 420, yellow}, Point{400, 420, green}, Point{690, 445, red},
                           Point{725, 445, yellow}, Point{760, 445, green}, Point{700, 420, background},
                           Point{880, 495, bar}, Point{880, 345, bar}, Point{650, 495, background},
                           Point{910, 345, background}})
        EXPECT_EQ(frame.at(p.x, p.y), p.colour) << p.x << " " << p.y;
}

// The PNG file's width and height, from its header.
std::array<int, 2> pngSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(24);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), 24) || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G')
        return {0, 0};
    auto word = [&](std::size_t at) { return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]; };
    return {word(16), word(20)};
}

// The tour's lines, then each page's frame: its title bar and key line, then what it shows.
TEST_F(SampleScene, TheTourShowsEveryPageWithItsTitleKeysAndContent) {
    EXPECT_EQ(status_, 0) << *output_;
    for (const char* line :
         {"pages: page 1 of 17, Game: walk the island, pick up the gems", "game: entered island 1, 1536 x 1152 points",
          "pages: page 2 of 17, Sprites, actions, sheets and a draw node", "pages: page 3 of 17, Labels and text input",
          "pages: page 4 of 17, Shader sprites: 2D materials", "pages: page 5 of 17, Widgets",
          "pages: page 6 of 17, Render targets", "pages: page 7 of 17, Post-processing",
          "pages: page 8 of 17, Spine skeletons, armatures and animation sets", "pages: page 9 of 17, 3D models",
          "pages: page 10 of 17, 3D batches and captured clips",
          "pages: page 11 of 17, 3D drawing: lines, streaks and billboards",
          "pages: page 12 of 17, Effects and 3D particles", "pages: page 13 of 17, 2D particles",
          "pages: page 14 of 17, Chat window", "pages: page 15 of 17, Sound: effects and music",
          "pages: page 16 of 17, Screenshots", "pages: page 17 of 17, Network: a client and a loopback peer",
          "demo: texture cached True", "demo: arrived right at 400 100", "demo: arrived done at 400 100",
          "demo: timer ended after 4 ticks", "demo: sheet loaded 7, leaf at (32.0, 0.0, 32.0, 32.0)",
          "demo: title 6 letters", "demo: shader sprites grey 1 hsl (1, 120, 0, 0)", "demo: caption engine labels",
          "typing_demo: field attached 1", "demo: widgets panel (300.0, 80.0) sheet (128, 128) qr (96.0, 96.0)",
          "offscreen_demo: badge baked, waves running, tile drawn",
          "postprocess_demo: bloom on, fog on, depth of field off, radial blur off, FXAA off, custom grey on",
          "demo: animation set ['sun', 'leaf'] states ['Pulse', 'Spin']", "demo: animation set key frame pulse beat",
          "demo: animation set ended, now Spin", "demo: armature file 5 loaded (1.0)",
          "demo: armature bones ['arm', 'body'] movements ['swing']", "demo: armature started swing",
          "demo: armature arm tick at frame 20", "demo: spine (64, 128) animations ['swing']",
          "demo: spine event swing on track 0", "demo: spine animation set CSpineAnimation",
          "demo: particles duration -1.0 additive 1", "demo: particles fountain ran out 1", "demo: effect loop 1",
          "demo: particles3d repeat 0", "draw3d_demo: streak blend (1, 771), billboard mode 1",
          "sprite3d_demo: colour table added 1", "sprite3d_demo: wire crate specular power 2.0",
          "sprite3d_demo: meshes ['crate'], box 91 wide", "sprite3d_demo: bobber loaded 1 with ['crate']",
          "sprite3d_demo: face dressed 1 with ['face']", "sprite3d_demo: clip bob loaded 1, 2.0 s",
          "capture_demo: flag captured 1, shown 1", "batch3d_demo: batch loaded 1 with 3 crates",
          "batch3d_demo: flag batch loaded 1 with 4 flags", "math_demo: ray hits the still sprite at (240, 320, 1)",
          "math_demo: marker turned 30 degrees about (0, 0, 1), corner at (827, 213)",
          "chat_demo: chat window 200x640",
          // Shown, the sound page plays the blip and the tune; left, it pauses the tune, which the
          // engine still counts as playing.
          "; tune.wav: playing, 1.00 s long, looping; IsBackgroundMusicPlaying True; volumes: effects 0.80, music 0.50\n",
          "; tune.wav: paused, 1.00 s long, looping; IsBackgroundMusicPlaying True; volumes: effects 0.80, music 0.50\n",
          "screenshot_demo: shot 1: 240 x 160, shown on the right, saved to bin/sample-shot.png\n",
          "network_demo: sent 1: command 1, 'hello'\n", "network_demo: the peer answered command 1: 'peer: HELLO'\n"}) {
        EXPECT_NE(output_->find(line), std::string::npos) << line << "\n" << *output_;
    }
    // Every page for its frames, and the frames it was held for what it waited for.
    EXPECT_NE(output_->find("main.Loop ends after the tour, " + std::to_string(17 * kFramesPerPage + heldFrames()) +
                            " frames\n"),
              std::string::npos)
        << *output_;
    EXPECT_EQ(countOf(" more frames until the time limit"), 0) << *output_;
    // The answer comes after the hello, but another page's line may land between them.
    EXPECT_LT(output_->find("network_demo: sent 1: "), output_->find("network_demo: the peer answered command 1: "))
        << *output_;
    // The blip played each time: an effect's id, not the no-device answer.
    EXPECT_EQ(countOf("sound_demo: blip.wav: playing (effect "), 2) << *output_;
    EXPECT_EQ(countOf("no sound device"), 0) << *output_;
    // The client connected to the peer at the port the peer listens on.
    const std::size_t listening = output_->find("network_demo: connecting to the peer at 127.0.0.1:");
    ASSERT_NE(listening, std::string::npos) << *output_;
    const std::string port = output_->substr(listening + 50, output_->find('\n', listening) - listening - 50);
    EXPECT_NE(output_->find("network_demo: connected to the peer on port " + port + "\n"), std::string::npos) << port;
    // The screenshot written to the game's bin/ at a quarter of the window.
    EXPECT_EQ(pngSize(*root_ / "game" / "bin" / "sample-shot.png"), (std::array<int, 2>{240, 160}));
    {
        SCOPED_TRACE("page 1");
        const Frame frame = checkedPage(1);
        if (frame.width) checkGamePage(frame);
    }
    {
        SCOPED_TRACE("page 2");
        const Frame frame = checkedPage(2);
        if (frame.width) checkSpritesPage(frame);
    }
    {
        SCOPED_TRACE("page 3");
        const Frame frame = checkedPage(3);
        if (frame.width) checkLabelsPage(frame);
    }
    {
        SCOPED_TRACE("page 4");
        const Frame frame = checkedPage(4);
        if (frame.width) checkShaderPage(frame);
    }
    {
        SCOPED_TRACE("page 5");
        const Frame frame = checkedPage(5);
        if (frame.width) checkWidgetsPage(frame);
    }
    {
        SCOPED_TRACE("page 6");
        const Frame frame = checkedPage(6);
        if (frame.width) checkRenderTargetPage(frame);
    }
    {
        SCOPED_TRACE("page 7");
        const Frame frame = checkedPage(7);
        if (frame.width) checkPostProcessingPage(frame);
    }
    {
        SCOPED_TRACE("page 8");
        const Frame frame = checkedPage(8);
        if (frame.width) checkSkeletonPage(frame);
    }
    {
        SCOPED_TRACE("page 9");
        const Frame frame = checkedPage(9);
        if (frame.width) checkModelPage(frame);
    }
    {
        SCOPED_TRACE("page 10");
        const Frame frame = checkedPage(10);
        if (frame.width) checkBatchPage(frame);
    }
    {
        SCOPED_TRACE("page 11");
        const Frame frame = checkedPage(11);
        if (frame.width) checkDrawingPage(frame);
    }
    {
        SCOPED_TRACE("page 12");
        const Frame frame = checkedPage(12);
        if (frame.width) checkEffectsPage(frame);
    }
    {
        SCOPED_TRACE("page 13");
        const Frame frame = checkedPage(13);
        if (frame.width) checkParticlePage(frame);
    }
    {
        SCOPED_TRACE("page 14");
        const Frame frame = checkedPage(14);
        if (frame.width) checkChatPage(frame);
    }
    {
        SCOPED_TRACE("page 15");
        const Frame frame = checkedPage(15);
        // The engine's answers about the effect, the tune and the volumes.
        if (frame.width) checkTextLines(frame);
    }
    {
        SCOPED_TRACE("page 16");
        const Frame frame = checkedPage(16);
        if (frame.width) checkScreenshotPage(frame);
    }
    {
        SCOPED_TRACE("page 17");
        const Frame frame = checkedPage(17);
        // The connection, the hello sent and the peer's answer.
        if (frame.width) checkTextLines(frame);
    }
}

}  // namespace
}  // namespace engine::testing
