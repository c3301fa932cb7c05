/*
 * Drives CEditableSprite3D from Python and checks answers, log lines and the mesh records the
 * sprite holds. Before each test the fixture writes a one-quad model file and binds a sprite made
 * from it to "e". Edits are read back through GetMeshData, so the same dictionary serves as the
 * measure for in-memory edits and for files that were saved and loaded again. Refusals are checked
 * on three sides: the answer 0, one log line with the reason, and data left as it was.
 */
#include "Sprite3DBindingSupport.h"
#include "sprite3d/EditableSprite3D.h"

namespace engine::testing {
namespace {

// One quad of positions and first UVs under the node "q" (the mesh's name).
constexpr const char* kSetup = R"(
from C_object import CEditableSprite3D
import os
quad = quad_model(os.path.join(folder, 'edit.c3t'), [node('q', ['a'])])
file_verts = [-1, -1, 0, 0, 0,  1, -1, 0, 1, 0,  1, 1, 0, 1, 1,  -1, 1, 0, 0, 1]
def mesh0(sprite):
    return sprite.GetMeshData()['meshes'][0]
)";

class EditableSprite3DBinding : public Sprite3DBinding {
protected:
    // The base set-up must run first, because the script needs its interpreter, folder and model
    // helpers. The assertion is fatal: when "e" has no native EditableSprite3D behind it,
    // googletest skips the test body instead of letting it work on a null sprite.
    void SetUp() override {
        Sprite3DBinding::SetUp();
        run(kSetup);
        run("e = CEditableSprite3D(quad)");
        ASSERT_NE(dynamic_cast<EditableSprite3D*>(sprite("e")), nullptr);
    }
};

TEST_F(EditableSprite3DBinding, EditMeshDataSplitsRecordsOfTheEnabledComponents) {
    // A null line means that the edit is accepted and no log line is looked for. The vertices text
    // is spliced into a list comprehension, so it has to be an expression that can be iterated.
    struct Case {
        const char* call;
        const char* answer;
        const char* vertices;  // the mesh record's floats afterwards, as a Python expression
        const char* indices;
        const char* line;  // the refusal's line, before its script line
    };
    // A vertex here is five floats, x y z u v. Eight UV numbers make four vertices and replace the
    // last two floats of each. Ten position numbers make three vertices with one number left over,
    // so the mesh shrinks to three records, which keep the file's UVs (0,0), (1,0) and (1,1). That
    // also makes index 5 too large in the last case, where three numbers give a single vertex.
    const Case cases[] = {
        {"e.EditMeshData([0.5, 0.5, 1, 0, 1, 1, 0, 1], 'q', editfirstUV=True)", "1",
         "[v for i in range(4) for v in file_verts[i*5:i*5+3] + [[0.5, 0.5], [1, 0], [1, 1], [0, 1]][i]]",
         "[0, 1, 2, 0, 2, 3]", nullptr},
        // Any sequence; a cut last record is dropped.
        {"e.EditMeshData((0, 0, 0, 2, 0, 0, 0, 2, 0, 9), 'q', index=(0, 2, 1), editPosition=True)", "1",
         "[0, 0, 0, 0, 0,  2, 0, 0, 1, 0,  0, 2, 0, 1, 1]", "[0, 2, 1]", nullptr},
        {"e.EditMeshData([0, 0, 0], 'nothing', editPosition=True)", "0", "file_verts", "[0, 1, 2, 0, 2, 3]",
         "ERROR: CEditableSprite3D.EditMeshData: found mesh 'nothing', expected a mesh of the sprite (q), py stack:"},
        {"e.EditMeshData([0, 'x', 0], 'q', editPosition=True)", "0", "file_verts", "[0, 1, 2, 0, 2, 3]",
         "ERROR: CEditableSprite3D.EditMeshData: found an item that is not a number, or an index outside 0 to 65535 "
         "for mesh 'q', expected the chosen parts of each of its vertices, and indices below its vertex count, py stack:"},
        {"e.EditMeshData([0, 0, 0], 'q', index=[0, 70000], editPosition=True)", "0", "file_verts",
         "[0, 1, 2, 0, 2, 3]",
         "ERROR: CEditableSprite3D.EditMeshData: found an item that is not a number, or an index outside 0 to 65535"},
        {"e.EditMeshData([0, 0, 0], 'q', index=[0, 1, 5], editPosition=True)", "0", "file_verts",
         "[0, 1, 2, 0, 2, 3]",
         "ERROR: CEditableSprite3D.EditMeshData: found 3 numbers and 3 indices for mesh 'q', expected the chosen parts "
         "of each of its vertices, and indices below its vertex count, py stack:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh sprite for each case keeps an accepted edit from showing up in the next case's
        // expected data.
        run("e = CEditableSprite3D(quad)");
        // The log builds up over the loop, and the line expected for index 70000 is also the
        // beginning of the one for 'x'. Only the difference from this earlier count belongs to the
        // current case.
        const int before = c.line ? logCount(c.line) : 0;
        EXPECT_EQ(evalText(c.call), c.answer);
        if (c.line) {
            EXPECT_EQ(logCount(c.line) - before, 1);
        }
        // Exact comparison works because the numbers used, such as 0.5, 1 and 2, have exact
        // single-precision values.
        EXPECT_EQ(evalText(std::string("mesh0(e)['vertices'] == [float(v) for v in ") + c.vertices + "]"), "True");
        EXPECT_EQ(evalText("mesh0(e)['parts'][0]['indices']"), c.indices);
    }
    // Leaving out the mesh name is a calling error and raises, while a wrong name or wrong data
    // answers 0 and logs.
    EXPECT_EQ(raised("e.EditMeshData([0, 0, 0])"), "TypeError");
    // Before a model is loaded the sprite has no mesh to edit.
    run("empty = CEditableSprite3D()");
    // Eight numbers would suit the quad's four vertices, so the missing mesh is the reason for the
    // refusal, not the length of the list.
    EXPECT_EQ(evalText("empty.EditMeshData([0.5, 0.5] * 4, 'q', editfirstUV=True)"), "0");
    EXPECT_EQ(logCount("ERROR: CEditableSprite3D.EditMeshData: found mesh 'q', expected a mesh of the sprite (it has "
                       "none: no model is loaded), py stack:"),
              1);
}

// An edit stays the editing sprite's, though it was the first to load the file: a sprite made
// afterwards from the model cache shares none of its vertex data.
TEST_F(EditableSprite3DBinding, AnEditStaysTheEditingSpritesOwn) {
    // The order matters: the edit comes before the second sprite is made, so a write into shared
    // cached data would reach "plain".
    run("from C_object import CSprite3D\ne.EditMeshData([0.5, 0.5] * 4, 'q', editfirstUV=True)\nplain = CSprite3D(quad)");
    ASSERT_NE(sprite("plain"), nullptr);
    // The sizes are fatal checks because the comparison below indexes element 0 of both lists.
    ASSERT_EQ(sprite("plain")->getMeshVertexDatas().size(), 1u);
    ASSERT_EQ(sprite("e")->getMeshVertexDatas().size(), 1u);
    EXPECT_NE(sprite("plain")->getMeshVertexDatas()[0], sprite("e")->getMeshVertexDatas()[0]);
}

TEST_F(EditableSprite3DBinding, GetMeshDataAndInitWithPath) {
    EXPECT_EQ(evalText("(mesh0(e)['vertices'] == [float(v) for v in file_verts], e.GetMeshData() == e.GetMeshData(), "
                       "[n['id'] for n in e.GetMeshData()['nodes']])"),
              "(True, True, ['q'])");
    run("blank = CEditableSprite3D()");
    // Python evaluates the tuple from left to right, so GetMeshData answers None for a sprite that
    // has not tried to load anything yet, and the failing load comes last.
    EXPECT_EQ(evalText("(type(blank).__name__, blank.GetMeshData(), hasattr(blank, 'PlayAnim'), "
                       "hasattr(blank, 'AddChild'), blank.InitWithPath(os.path.join(folder, 'none.c3t'), pixelFormat=2))"),
              "('CEditableSprite3D', None, True, True, 0)");
    EXPECT_EQ(logCount("EditableSprite3D::initWithFile file load failed!"), 1);
    // A failed InitWithPath leaves the sprite usable: the same object loads the quad here.
    // InitWithPath stands first in the tuple so that the two reads after it see the model.
    EXPECT_EQ(evalText("(blank.InitWithPath(quad), blank.GetMeshList(), mesh0(blank)['parts'][0]['id'])"),
              "(1, ['q'], 'a')");
    // In the constructor a missing file has a harder result than in InitWithPath: the wrapper
    // stays without a native sprite, and its methods then answer None with a warning.
    run("dead = CEditableSprite3D(os.path.join(folder, 'none.c3t'))");
    EXPECT_EQ(sprite("dead"), nullptr);
    EXPECT_EQ(logCount("CEditableSprite3D init failed!: "), 1);
    EXPECT_EQ(evalText("dead.GetMeshData()"), "None");
    EXPECT_EQ(logCount("Warning: EditableSprite3D GetMeshData failed!"), 1);
}

TEST_F(EditableSprite3DBinding, SaveToFileWritesWhatTheSpriteHolds) {
    // The new positions differ from the file's -1 to 1 square, so a save that copied the loaded
    // file instead of the sprite's records would not match. The path has no extension; SaveToFile
    // adds it from the format.
    run("e.EditMeshData([0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0], 'q', editPosition=True)\n"
        "out = os.path.join(folder, 'saved')\n"
        "import json\n");
    // Text: the document parses as JSON and a new sprite reads back the edited records.
    EXPECT_EQ(evalText("e.SaveToFile(out, 'c3t')"), "1");
    EXPECT_EQ(evalText("json.load(open(out + '.c3t'))['meshes'][0]['vertices'] == mesh0(e)['vertices']"), "True");
    EXPECT_EQ(evalText("(mesh0(CEditableSprite3D(out + '.c3t'))['vertices'] == mesh0(e)['vertices'], "
                       "json.load(open(out + '.c3t'))['version'])"),
              "(True, '0.20')");
    // Binary, plain and compact (keyword), by their first bytes.
    EXPECT_EQ(evalText("(e.SaveToFile(out, 'C3B'), open(out + '.c3b', 'rb').read(6))"), "(1, b'C3B\\x00\\x00\\x14')");
    // This overwrites the plain binary file of the step before. Of the first six bytes only the
    // fifth differs, 0 for plain and 3 for compact, which shows that the keyword took effect.
    EXPECT_EQ(evalText("(e.SaveToFile(out, 'c3b', compress=True), open(out + '.c3b', 'rb').read(6))"),
              "(1, b'C3B\\x00\\x03\\x14')");
    // The compact form is compared to the nearest sixteenth: a stored 0.02 becomes round(0.32) /
    // 16 = 0.0. Python's round gives an integer here, so a tiny negative value does not print as
    // -0.0.
    EXPECT_EQ(evalText("[round(v * 16) / 16 for v in mesh0(CEditableSprite3D(out + '.c3b'))['vertices'][:5]]"),
              "[0.0, 0.0, 0.0, 0.0, 0.0]");
    // Unknown formats answer 0 and write nothing; a missing argument raises.
    EXPECT_EQ(evalText("(e.SaveToFile(out + '_x', 'xyz'), e.SaveToFile(out + '_x', 'c3b '), "
                       "[f for f in os.listdir(folder) if f.startswith('saved_x')])"),
              "(0, 0, [])");
    EXPECT_EQ(logCount("ERROR: CEditableSprite3D.SaveToFile: found format 'xyz', expected \"c3t\" or \"c3b\" (or "
                       "\"C3T\", \"C3B\"), py stack:"),
              1);
    // The format must match exactly; a trailing space is enough for a refusal.
    EXPECT_EQ(logCount("ERROR: CEditableSprite3D.SaveToFile: found format 'c3b '"), 1);
    // A folder that is not there: 0, and the line names the file.
    EXPECT_EQ(evalText("e.SaveToFile(os.path.join(folder, 'none', 'lost'), 'c3t')"), "0");
    // The line names the full path with the added extension, so the expected text is built from
    // the script's own folder.
    EXPECT_EQ(logCount("ERROR: CEditableSprite3D.SaveToFile: " + evalText("folder") +
                       "/none/lost.c3t was not written (a folder that is not there, or records the file cannot hold), "
                       "py stack:"),
              1);
    EXPECT_EQ(raised("e.SaveToFile(out)"), "TypeError");
}

}  // namespace
}  // namespace engine::testing
