// The guide's character example: the figure edited, saved and shown again, exported through its
// mesh dictionary and shown again, captured frames shown as thumbnails, and a sorted figure
// under a perspective camera, and a mask dressed in a photo, read off the window; and the lines
// of their refused calls.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

const char* const kCharacter = R"(
exec(open('../make_skin.py').read())
import time
import C_object as C
import character
scene = C.CScene()
kept = []
def Start():
    event('recolour %s %s' % character.recolour())
    event('export %s' % character.export())
    kept.extend([character.show(scene, 'green.c3t', 150), character.show(scene, 'copy.c3t', 400),
                 character.thumbnail(scene, 650, 3), character.thumbnail(scene, 850, 1)])
    eye, figures = character.crowd(scene, [480])
    kept.extend([eye] + figures)
    kept[2].SetFrameIndex('wave', 9)
    event('shown %d' % kept[2].GetCurFrameIndex())
    try:
        figures[0].SortTrianglesByCamera('eye')
    except TypeError as error:
        event('TypeError: %s' % error)
    event('body %s' % C.CEditableSprite3D('figure.c3t').EditMeshData([0.5, 0.25] * 8, 'body', editfirstUV=True))
    event('empty %s' % C.CEditableSprite3D().EditMeshData([0.5, 0.25] * 8, 'figure', editfirstUV=True))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
until = time.monotonic() + 60
def Loop(seconds):
    colour = window_colours()
    if colour(150, 250) != '00ff00' and time.monotonic() < until:
        return 0
    points = ((150, 250), (150, 350), (400, 250), (400, 350), (650, 225), (700, 275), (660, 275),
              (875, 275), (840, 275), (480, 420))
    event('window: ' + ' '.join(colour(x, y) for x, y in points))
    return 1
)";

TEST_F(DocsExamples, TheCharacterIsEditedExportedCapturedAndSortedAsThePageSays) {
    expectedMistakes = {
        "ERROR: CCaptureFrameSprite3D.SetFrameIndex: found frame 9, expected 0 to 3 (the 4 frames recorded under "
        "'wave'), py stack:",
        "ERROR: CEditableSprite3D.EditMeshData: found mesh 'body', expected a mesh of the sprite (figure), py stack:",
        "ERROR: CEditableSprite3D.EditMeshData: found mesh 'figure', expected a mesh of the sprite (it has none: no "
        "model is loaded), py stack:"};
    EXPECT_EQ(run(std::string(kWindowColours) + kCharacter),
              (std::vector<std::string>{
                  "recolour 1 1", "export 1", "shown 3",
                  "TypeError: SortTrianglesByCamera: the argument is not a live camera (str)", "body 0",
                  "empty 0",
                  // green edited figure; the copy's blue body and green arm; the thumbnail's body, its
                  // arm at the end and not at the start; the quarter-second thumbnail's arm half-way;
                  // the sorted figure's body under the perspective camera
                  "window: 00ff00 00ff00 0000ff 00ff00 0000ff 00ff00 000000 00ff00 000000 0000ff"}));
}

// The mask dressed in the photo's green row, then turned blue by new landmarks; refused landmarks
// and a photo that is not there.
const char* const kMask = R"(
exec(open('../make_skin.py').read())
import time
import C_object as C
import mask as masks
scene = C.CScene()
state = {'step': 0}
def Start():
    global mask
    mask, dressed = masks.show(scene, 150)
    event('dressed %s' % dressed)
    event('few %s' % C.CReskinnedSprite3D().InitWithFile('mask.c3t', 'skin.png', [(0, 0), (1, 1)]))
    event('no photo %s' % C.CReskinnedSprite3D().InitWithFile('mask.c3t', 'skni.png', masks.landmarks(0.25)))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
until = time.monotonic() + 60
def Loop(seconds):
    colour = window_colours()
    if state['step'] == 0 and (colour(150, 250) == '00ff00' or time.monotonic() > until):
        event('green: %s %s' % (colour(150, 250), colour(150, 320)))
        mask.UpdateFaceMesh('skin.png', masks.landmarks(0.75))
        state['step'] = 1
    elif state['step'] == 1 and (colour(150, 250) == '0000ff' or time.monotonic() > until + 60):
        event('blue: %s %s' % (colour(150, 250), colour(150, 320)))
        return 1
    return 0
)";

TEST_F(DocsExamples, TheMaskIsDressedByItsLandmarksAsThePageSays) {
    expectedMistakes = {
        "ERROR: CReskinnedSprite3D.InitWithFile: found 2 items of face landmarks, expected 68 (x, y) pairs of "
        "numbers, py stack:",
        "ERROR: CReskinnedSprite3D.InitWithFile: found photo 'skni.png', which is not there, expected a picture "
        "file of Resources/, py stack:"};
    EXPECT_EQ(run(std::string(kWindowColours) + kMask),
              (std::vector<std::string>{"dressed 1", "few 0", "no photo 1", "green: 00ff00 000000",
                                        "blue: 0000ff 000000"}));
}

}  // namespace
}  // namespace apptest
