/*
 * Loads a one-quad face model with a measure file and a photograph, draws it, and reads the screen
 * corners to see which part of which texture each one shows. The fixture writes the three files
 * before each test, dressed() loads them into a sprite, and corners() runs a frame and compares
 * colours. Landmark coordinates choose the part of the photograph, while the measure file ties
 * each quad vertex to its landmarks. The tests differ mainly in what was cached, loaded or
 * replaced before the frame.
 */
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/Log.h"
#include "sprite3d/ReskinnedSprite3D.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// The face: one screen-filling quad (position and texture coordinate) under node "face", part
// "f", material "m" with the diffuse texture "skin.png" (grey).
std::string faceModel(const std::string& name) {
    // The texture coordinates in the file are all zero, so a sprite that shows four different
    // corners must have taken its coordinates from the measure records.
    const std::string json = R"({"version": "1.10", "meshes": [{"attributes": [
        {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
        {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}],
        "vertices": [-1, -1, 0, 0, 0,  1, -1, 0, 0, 0,  1, 1, 0, 0, 0,  -1, 1, 0, 0, 0],
        "parts": [{"id": "f", "indices": [0, 1, 2, 0, 2, 3], "aabb": [-1, -1, 0, 1, 1, 0]}]}],
        "materials": )" + materialJson(textureJson(writeSolidPng("skin.png", 2, 2, 100, 100, 100), "DIFFUSE")) +
                             R"(, "nodes": [)" + nodeJson("face", {"f"}) + "]}";
    return test3d::writeTempText(name, json);
}

// Vertex i's u runs from landmark 10 to 20 and v from 30 to 40 by weights 0 or 1, so the quad's
// corners take the corners of the square the landmarks span.
std::string measureText(const std::string& nodeId, int records) {
    // Each text is u weight, v weight, the two v landmarks, then the two u landmarks. The order
    // follows the quad's vertices: bottom left, bottom right, top right, top left.
    const char* corners[] = {"0 0 30 40 10 20 ", "1 0 30 40 10 20 ", "1 1 30 40 10 20 ", "0 1 30 40 10 20 "};
    std::string text = nodeId + "\r\n";
    // The index wraps, so a test can ask for more records than the quad has vertices.
    for (int i = 0; i < records; ++i) text += corners[i % 4] + std::string("\r\n");
    return text;
}

// u from the x of landmarks 10 and 20, v from the y of 30 and 40; the other coordinates of
// those landmarks point elsewhere, so a swap of u and v or from and to shows.
FaceLandmarks square(float u0, float u1, float v0, float v1) {
    FaceLandmarks landmarks;
    landmarks.fill({0.9f, 0.9f});
    landmarks[10] = {u0, 0.95f};
    landmarks[20] = {u1, 0.95f};
    landmarks[30] = {0.95f, v0};
    landmarks[40] = {0.95f, v1};
    return landmarks;
}

// A 4 x 4 photograph of four 2 x 2 quadrants: red and green on the top rows, blue and white below.
std::string writePhoto(const std::string& name) {
    const std::uint8_t quadrants[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Halving the pixel position picks the quadrant: x = 3, y = 0 gives quadrants[0][1],
            // green.
            const std::uint8_t* rgb = quadrants[y / 2][x / 2];
            pixels.insert(pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
        }
    Image image;
    EXPECT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 4, 4, 32, false));
    const std::string path = test3d::tempFolder() + "/" + name;
    EXPECT_TRUE(image.saveToFile(path, false));
    return path;
}

struct Colour {
    float r, g, b;
};
// kSkin is the grey 100 of "skin.png" on the 0 to 1 scale that the pixel checks use.
constexpr Colour kRed{1, 0, 0}, kGreen{0, 1, 0}, kCyan{0, 1, 1}, kBlue{0, 0, 1}, kWhite{1, 1, 1}, kSkin{100 / 255.0f, 100 / 255.0f, 100 / 255.0f};

class ReskinnedSprite3DTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        // The model and measure file must share the stem "face", because a load finds the measure
        // file by its model's path. Four records match the quad's four vertices.
        model_ = faceModel("face.c3t");
        measure(measureText("face", 4));
        photo_ = writePhoto("photo.png");
    }
    void TearDown() override {
        // Some tests switch the debug check on, and it would otherwise stay on for the tests that
        // follow.
        setDebugCheckEnabled(false);
        Sprite3DTest::TearDown();
    }
    void measure(const std::string& text) { test3d::writeTempText("face.measure", text); }
    // Gives a sprite already in the scene its model, photograph and landmarks. The result is null
    // when the load fails, so callers assert it before use.
    ReskinnedSprite3D* dressed(const FaceLandmarks& coords) {
        auto* sprite = static_cast<ReskinnedSprite3D*>(show(ReskinnedSprite3D::create()));
        if (!sprite->initWithFileReskinByFacephoto(model_, photo_, coords)) return nullptr;
        sprite->enableCheckAABBVisible(false, false);
        return sprite;
    }
    // The four corners of the screen, as the frame shows them.
    ::testing::AssertionResult corners(Colour bottomLeft, Colour bottomRight, Colour topRight, Colour topLeft) {
        runFrameAndWait();
        // The points lie well inside the quadrants. With kUpright, x = -0.75 is an eighth of the
        // way across the quad, so u = 0.25 + 0.5 * 0.125 = 0.3125. That is 1.25 of the
        // photograph's 4 pixels, and blending with the neighbouring pixel stays within one colour.
        const std::pair<std::array<float, 2>, Colour> expected[] = {
            {{-0.75f, -0.75f}, bottomLeft}, {{0.75f, -0.75f}, bottomRight}, {{0.75f, 0.75f}, topRight},
            {{-0.75f, 0.75f}, topLeft}};
        for (const auto& [at, colour] : expected)
            if (::testing::AssertionResult seen = near(pixelAt(at[0], at[1]), colour.r, colour.g, colour.b); !seen)
                return seen << " at (" << at[0] << ", " << at[1] << ")";
        return ::testing::AssertionSuccess();
    }
    // Takes the shown sprites out of the scene, so that the next one is not drawn together with
    // them.
    void clear() {
        for (Sprite3D* sprite : sprites_) sprite->removeFromParent();
        sprites_.clear();
    }

    std::string model_, photo_;
};

// Texture coordinates 0.25 and 0.75 are the centres of the photograph's quadrants.
const FaceLandmarks kUpright = square(0.25f, 0.75f, 0.25f, 0.75f);
// Only the two u values are exchanged, which swaps left and right and leaves top and bottom.
const FaceLandmarks kMirrored = square(0.75f, 0.25f, 0.25f, 0.75f);

TEST_F(ReskinnedSprite3DTest, TheLoadMapsThePhotographOntoTheFaceAndCachesNothing) {
    ReskinnedSprite3D* sprite = dressed(kUpright);
    ASSERT_NE(sprite, nullptr);
    // The model's v runs up the photograph: v = 0.25 is the blue and white rows.
    EXPECT_TRUE(corners(kBlue, kWhite, kGreen, kRed));
    EXPECT_EQ(sprite->getFaceNodeId(), "face");
    EXPECT_EQ(sprite->getFacePartId(), "f");
    EXPECT_EQ(sprite->getMeasureRecords().size(), 4u);
    ASSERT_NE(sprite->getFaceMeshData(), nullptr);
    // The kept record still has the file's zero coordinates although the frame shows mapped ones,
    // so the mapping did not write into it.
    EXPECT_EQ(sprite->getFaceMeshData()->vertex, (std::vector<float>{-1, -1, 0, 0, 0, 1, -1, 0, 0, 0, 1, 1, 0, 0, 0,
                                                                     -1, 1, 0, 0, 0}));
    // Later sprites of the path show the model's own texture.
    EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteData(model_), nullptr);
    // The dressed sprite must go first, or its quad would cover the same screen as the plain one.
    clear();
    Sprite3D* plain = show(Sprite3D::create(model_));
    ASSERT_NE(plain, nullptr);
    plain->enableCheckAABBVisible(false, false);
    EXPECT_TRUE(corners(kSkin, kSkin, kSkin, kSkin));
}

TEST_F(ReskinnedSprite3DTest, UpdateFaceMeshMapsAgainFromTheFilesCoordinates) {
    ReskinnedSprite3D* sprite = dressed(kUpright);
    ASSERT_NE(sprite, nullptr);
    // Counted before the updates, so that vertex data left behind by a replacement would show as a
    // larger number.
    const std::size_t vertexDatas = sprite->getMeshVertexDatas().size();
    sprite->updateFaceMesh(photo_, kMirrored);
    // Bottom left now has u = 0.75 and v = 0.25, which is the white quadrant.
    EXPECT_TRUE(corners(kWhite, kBlue, kRed, kGreen));
    const std::string cyan = test3d::tempFolder() + "/" + writeSolidPng("cyan.png", 2, 2, 0, 255, 255);
    sprite->updateFaceMesh(cyan, kUpright);
    EXPECT_TRUE(corners(kCyan, kCyan, kCyan, kCyan));
    EXPECT_EQ(sprite->getFacePhotoPath(), cyan);
    // The replaced vertex data left the sprite's list; the record stays the file's.
    EXPECT_EQ(sprite->getMeshVertexDatas().size(), vertexDatas);
    EXPECT_EQ(sprite->getFaceMeshData()->vertex[3], 0.0f);
    // The new vertex data is last in the list, and the mesh's index data must refer to it, or the
    // quad would still draw from the replaced one.
    EXPECT_EQ(sprite->getMeshByName("face")->getMeshIndexData()->getMeshVertexData(), sprite->getMeshVertexDatas().back());
}

TEST_F(ReskinnedSprite3DTest, ACachedModelIsBuiltWithoutTheFace) {
    // A plain load puts the model in the cache, so the next sprite is built from there. This one
    // is hidden to keep its quad out of the frame.
    Sprite3D* first = show(Sprite3D::create(model_));
    ASSERT_NE(first, nullptr);
    first->setVisible(false);
    ReskinnedSprite3D* sprite = dressed(kUpright);
    ASSERT_NE(sprite, nullptr);
    // The load succeeds, but the photograph is not applied.
    EXPECT_TRUE(corners(kSkin, kSkin, kSkin, kSkin));
    EXPECT_EQ(sprite->getFaceMeshData(), nullptr);
    // Without the file's face record there is nothing to map.
    sprite->updateFaceMesh(photo_, kUpright);
    EXPECT_TRUE(corners(kSkin, kSkin, kSkin, kSkin));
}

TEST_F(ReskinnedSprite3DTest, AnAsynchronousLoadIsBuiltOnTheWorkerWithoutTheFace) {
    auto* sprite = static_cast<ReskinnedSprite3D*>(show(ReskinnedSprite3D::create()));
    sprite->setAsyncCallback(true, nullptr);
    ASSERT_TRUE(sprite->initWithFileReskinByFacephoto(model_, photo_, kUpright));
    // The load returns true before any mesh exists. Frames have to run until the meshes arrive,
    // and only then can the corners be read.
    ASSERT_TRUE(stepUntil([&] { runFrame(); }, [&] { return !sprite->getMeshes().empty(); }));
    sprite->enableCheckAABBVisible(false, false);
    EXPECT_TRUE(corners(kSkin, kSkin, kSkin, kSkin));
    EXPECT_EQ(sprite->getFaceMeshData(), nullptr);
    // The measure file was read even though no face record was kept.
    EXPECT_EQ(sprite->getMeasureRecords().size(), 4u);
}

TEST_F(ReskinnedSprite3DTest, AModelLoadedWithoutCoordinatesKeepsItsTextureAndIsCached) {
    auto* sprite = static_cast<ReskinnedSprite3D*>(show(ReskinnedSprite3D::create(model_)));
    ASSERT_NE(sprite, nullptr);
    sprite->enableCheckAABBVisible(false, false);
    EXPECT_TRUE(corners(kSkin, kSkin, kSkin, kSkin));
    EXPECT_NE(Sprite3DCache::getInstance()->getSpriteData(model_), nullptr);
    // Unlike a sprite built from the cache, this one read the model file and kept the face record,
    // so the later update can still dress it.
    ASSERT_NE(sprite->getFaceMeshData(), nullptr);
    sprite->updateFaceMesh(photo_, kUpright);
    EXPECT_TRUE(corners(kBlue, kWhite, kGreen, kRed));
}

TEST_F(ReskinnedSprite3DTest, MeasureFilesThatDoNotFitFailTheLoad) {
    setDebugCheckEnabled(true);
    ReskinnedSprite3D* sprite = dressed(kUpright);
    ASSERT_NE(sprite, nullptr);
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        bool readsTheModel;
    };
    // The file's own faults are found before the sprite is touched.
    const std::vector<Case> cases = {
        {"no measure file", "", false},
        {"a landmark past 67", "face\r\n0 0 30 40 10 68 ", false},
        {"fewer records than face vertices", measureText("face", 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither a model nor a measure file is written for "missing.c3t", yet the error counted
        // below is the measure file's.
        const std::string path = c.text.empty() ? "missing.c3t" : "broken.c3t";
        if (!c.text.empty()) {
            faceModel(path);
            test3d::writeTempText("broken.measure", c.text);
        }
        CapturedErrors errors;
        EXPECT_FALSE(sprite->initWithFile(test3d::tempFolder() + "/" + path));
        EXPECT_EQ(errors.count("Measurefile Invalid"), 1) << errors.joined();
        EXPECT_EQ(errors.count("Initialize failed"), 1);
        EXPECT_EQ(Sprite3DCache::getInstance()->getSpriteData(test3d::tempFolder() + "/" + path), nullptr);
        // The first two cases leave the earlier load's meshes and four records in place. The
        // three-record file parses, so its records are taken over, and it fails only against the
        // quad's four vertices, when the old meshes are already gone.
        EXPECT_EQ(sprite->getMeshes().empty(), c.readsTheModel);
        EXPECT_EQ(sprite->getMeasureRecords().size(), c.readsTheModel ? 3u : 4u);
    }
    CapturedErrors errors;
    // A surplus record is accepted: five for four vertices loads, while three did not.
    measure(measureText("face", 5));
    ASSERT_TRUE(sprite->initWithFile(model_));
    EXPECT_EQ(sprite->getMeasureRecords().size(), 5u);
    ASSERT_TRUE(sprite->initWithFile(model_));
    // Each load replaces the records.
    EXPECT_EQ(sprite->getMeasureRecords().size(), 5u);
}

TEST_F(ReskinnedSprite3DTest, AModelWithoutTheFaceNodeLoadsUndressed) {
    // This overwrites the fixture's measure file with one that names a node the model does not
    // have.
    measure(measureText("head", 4));
    CapturedErrors errors;
    ReskinnedSprite3D* sprite = dressed(kUpright);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(corners(kSkin, kSkin, kSkin, kSkin));
    EXPECT_EQ(errors.count("No facepart in this model"), 1);
    setDebugCheckEnabled(true);
    // With no face to map, the update reports an error and leaves the model's own texture showing.
    sprite->updateFaceMesh(photo_, kUpright);
    EXPECT_EQ(errors.count("No facemesh in this model"), 1);
    EXPECT_TRUE(corners(kSkin, kSkin, kSkin, kSkin));
}

}  // namespace
}  // namespace engine::testing
