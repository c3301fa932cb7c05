/*
 * Drives CReskinnedSprite3D from scripts and compares what the calls answer with the state of the
 * engine object behind the wrapper. The fixture builds a small model, its measure file, a
 * one-pixel photo and 68 landmark pairs, which the tests pass whole or damaged. Refused landmarks
 * show up as a log line and an unchanged sprite, accepted ones as stored coordinates and new
 * vertex data. The last test covers a wrapper whose creation failed.
 */
#include "Sprite3DBindingSupport.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/image/Image.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "sprite3d/ReskinnedSprite3D.h"

namespace engine::testing {
namespace {

// The quad model under node "face" with its measure file (four records), a photograph, and
// coordinates: landmark k at (k / 100, k / 50).
constexpr const char* kSetup = R"(
from C_object import CReskinnedSprite3D
import os
face = quad_model(os.path.join(folder, 'face.c3t'), [node('face', ['f'])], parts=('f',))
with open(os.path.join(folder, 'face.measure'), 'wb') as f:
    f.write(b'face\r\n' + b'0 0 1 2 3 4 \r\n' * 4)
photo = os.path.join(folder, 'photo.png')
coords = [[k / 100, k / 50] for k in range(68)]
)";

// The debug check is switched on for the length of each test and off again before the base fixture
// is torn down, so the two calls have to stay paired.
class ReskinnedSprite3DBinding : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        setDebugCheckEnabled(true);
        // The script needs the folder and model helpers to be in place, so it runs after the base
        // SetUp. It only composes the photo's path; the file itself is written by the next
        // statement.
        run(kSetup);
        writeSolidPngAt("photo.png");
    }
    void TearDown() override {
        setDebugCheckEnabled(false);
        Sprite3DBinding::TearDown();
    }
    // Saves one opaque red pixel (4 bytes, 32 bits) as a picture. A failing ASSERT leaves just
    // this helper, not the test that called it.
    void writeSolidPngAt(const std::string& name) {
        const std::uint8_t pixel[4] = {255, 0, 0, 255};
        Image image;
        ASSERT_TRUE(image.initWithRawData(pixel, 4, 1, 1, 32, false));
        ASSERT_TRUE(image.saveToFile(evalText("folder") + "/" + name, false));
    }
    // Null both for a wrapper without an engine object and for a sprite of another type.
    ReskinnedSprite3D* reskinned(const char* variable) { return dynamic_cast<ReskinnedSprite3D*>(sprite(variable)); }
    // The sprite's landmarks as "u,v" of landmark k, or "none".
    std::string landmark(const char* variable, int k) {
        // std::to_string prints six decimals, so landmark 5 at (0.05, 0.10) reads
        // "0.050000,0.100000".
        ReskinnedSprite3D* s = reskinned(variable);
        if (!s || !s->getFaceTexCoords()) return "none";
        const Vec2 p = (*s->getFaceTexCoords())[std::size_t(k)];
        return std::to_string(p.x) + "," + std::to_string(p.y);
    }
};

TEST_F(ReskinnedSprite3DBinding, InitWithFileReadsAnySequenceOf68Pairs) {
    struct Case {
        const char* coords;
        const char* answer;
        const char* landmark5;  // the engine's landmark 5 afterwards
        const char* line;       // the refusal's line, before its script line
    };
    // Extra items in a pair are ignored, as in (u, v, 9). A wrong length is reported with its
    // count, while a bad item inside a list of the right length still reports 68.
    const Case cases[] = {
        {"coords", "1", "0.050000,0.100000", nullptr},
        {"tuple((u, v, 9) for u, v in coords)", "1", "0.050000,0.100000", nullptr},
        {"coords[:67]", "0", "none", "found 67 items of face landmarks, expected 68 (x, y) pairs of numbers, py stack:"},
        {"coords + [[0, 0]]", "0", "none", "found 69 items of face landmarks"},
        {"17", "0", "none", "found no sequence of face landmarks"},
        {"coords[:5] + [['u', 0]] + coords[6:]", "0", "none", "found 68 items of face landmarks"},
        {"coords[:5] + [[1]] + coords[6:]", "0", "none", "found 68 items of face landmarks"},
        {"coords[:5] + [2] + coords[6:]", "0", "none", "found 68 items of face landmarks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coords);
        const std::string line = c.line ? std::string("ERROR: CReskinnedSprite3D.InitWithFile: ") + c.line : "";
        // Three cases share the "found 68 items" line, so the count before the call is subtracted
        // to see this case's line alone.
        const int before = c.line ? logCount(line) : 0;
        run("r = CReskinnedSprite3D()");
        // A refusal also leaves the mesh list empty: bad landmarks keep the model from being
        // loaded.
        EXPECT_EQ(evalText(std::string("(r.InitWithFile(face, photo, ") + c.coords + "), r.GetMeshList())"),
                  std::string("(") + c.answer + (*c.answer == '1' ? ", ['face'])" : ", [])"));
        EXPECT_EQ(landmark("r", 5), c.landmark5);
        if (c.line) {
            EXPECT_EQ(logCount(line) - before, 1);
        }
    }
    // A photo that is not there: the model loads, and the line names the photo.
    run("r = CReskinnedSprite3D()");
    EXPECT_EQ(evalText("r.InitWithFile(face, 'nophoto.png', coords)"), "1");
    EXPECT_EQ(logCount("ERROR: CReskinnedSprite3D.InitWithFile: found photo 'nophoto.png', which is not there, "
                       "expected a picture file of Resources/, py stack:"),
              1);
    run("r = CReskinnedSprite3D()\nr.InitWithFile(face, photo, coords)");
    ReskinnedSprite3D* r = reskinned("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getFacePhotoPath(), evalText("photo"));
    EXPECT_EQ(r->getFaceNodeId(), "face");
    // One record for each of the four lines written to the measure file.
    EXPECT_EQ(r->getMeasureRecords().size(), 4u);
}

TEST_F(ReskinnedSprite3DBinding, UpdateFaceMeshAndThePixelFormatRule) {
    const int format = Texture2D::getDefaultAlphaPixelFormat();
    run("r = CReskinnedSprite3D(face)");
    ReskinnedSprite3D* r = reskinned("r");
    ASSERT_NE(r, nullptr);
    // Kept to compare addresses: refused updates must leave the mesh on this vertex data, a good
    // one must give it another.
    const MeshVertexData* fileData = r->getMeshByName("face")->getMeshIndexData()->getMeshVertexData();
    // UpdateFaceMesh answers None on success too, so only the log and the engine's state tell a
    // refusal apart.
    EXPECT_EQ(evalText("(r.UpdateFaceMesh(photo, coords[:67]), r.UpdateFaceMesh(photo, [[0, 'v']] * 68))"),
              "(None, None)");
    EXPECT_EQ(logCount("ERROR: CReskinnedSprite3D.UpdateFaceMesh: found 67 items of face landmarks"), 1);
    EXPECT_EQ(logCount("ERROR: CReskinnedSprite3D.UpdateFaceMesh: found 68 items of face landmarks"), 1);
    EXPECT_EQ(landmark("r", 5), "none");
    EXPECT_EQ(r->getMeshByName("face")->getMeshIndexData()->getMeshVertexData(), fileData);
    // The swapped pairs move landmark 5 from (0.05, 0.10) to (0.10, 0.05).
    EXPECT_EQ(evalText("r.UpdateFaceMesh(photo, [(v, u) for u, v in coords])"), "None");
    EXPECT_EQ(landmark("r", 5), "0.100000,0.050000");
    EXPECT_NE(r->getMeshByName("face")->getMeshIndexData()->getMeshVertexData(), fileData);
    EXPECT_EQ(r->getMeshByName("face")->getTextureFileName(), evalText("photo"));
    EXPECT_EQ(raised("r.UpdateFaceMesh(photo)"), "TypeError");

    EXPECT_EQ(evalText("r.InitWithFile(face, photo, coords, pixelFormat=3)"), "1");
    // The pixelFormat argument must not outlast the call, or textures loaded later would take it
    // over as their default.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), format);
    EXPECT_EQ(evalText("(hasattr(r, 'InitWithFileAsync'), hasattr(r, 'PlayAnim'), hasattr(r, 'AddChild'))"),
              "(True, True, True)");
}

TEST_F(ReskinnedSprite3DBinding, FailedCreationLeavesADeadWrapper) {
    run("dead = CReskinnedSprite3D(os.path.join(folder, 'none.c3t'))");
    EXPECT_EQ(sprite("dead"), nullptr);
    EXPECT_EQ(logCount("Measurefile Invalid"), 1);
    // The failed creation, reported under the type's label.
    EXPECT_EQ(logCount("ReskinnedSprite3D"), 1);
    EXPECT_EQ(evalText("(dead.InitWithFile(face, photo, coords), dead.UpdateFaceMesh(photo, coords))"), "(None, None)");
    EXPECT_EQ(logCount("Warning: ReskinnedSprite3D InitWithFileReskinByFacephoto failed!"), 1);
    EXPECT_EQ(logCount("Warning: ReskinnedSprite3D UpdateFaceMesh failed!"), 1);
}

}  // namespace
}  // namespace engine::testing
