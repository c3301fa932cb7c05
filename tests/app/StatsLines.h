#pragma once
// The frame statistics read off the window, for tests of what they count.

namespace apptest {

// stats_line(line, first, width): the characters the statistics show on a line (0: the frame
// rate's, 1: GL calls, 2: GL verts) from cell `first`, read from the window cell by cell against
// the statistics' own digits, '.' and '/', which learn_glyphs() first takes from the window where
// show_glyphs(scene) put them; '?' for a cell that is none of them.
inline const char* const kStatsLines = R"(
import C_ext
GLYPHS = '0123456789./'
glyphs = {}
def cell(pixels, left, bottom):  # the lit pixels of a character's 12 x 32 cell, its glyph rows only
    rows = []
    for y in range(bottom + 8, bottom + 24):  # the lines are 22 apart: the cells overlap above and below
        at = (639 - y) * 960
        rows.append(''.join('1' if pixels[(at + x) * 4 + 1] > 128 else '0' for x in range(left, left + 12)))
    return tuple(rows)
def show_glyphs(scene):
    atlas = C.CTextureCache.GetInstance().GetTextureForKey('/cc_fps_images')  # from '.', 12 x 32 a character
    shown = []
    for at, glyph in enumerate(GLYPHS):
        sprite = C.CSprite.CreateWithTexture(atlas, (ord(glyph) - ord('.')) * 12, 0, 12, 32)
        sprite.SetAnchorPoint(0, 0)
        sprite.SetPos(300 + 20 * at, 600)
        scene.AddChild(sprite)
        shown.append(sprite)
    return shown
def learn_glyphs():  # True once the shown glyphs are told apart
    pixels = C_ext.GetBitmap(960, 640)
    cells = [cell(pixels, 300 + 20 * at, 600) for at in range(len(GLYPHS))] + [cell(pixels, 0, 600)]
    if len(set(cells)) < len(GLYPHS) + 1:
        return False
    glyphs.update(zip(cells, GLYPHS + ' '))
    return True
def stats_line(line, first, width):
    pixels = C_ext.GetBitmap(960, 640)
    return ''.join(glyphs.get(cell(pixels, 20 + 12 * (first + at), 20 + 22 * line), '?') for at in range(width)).strip()
)";

}  // namespace apptest
