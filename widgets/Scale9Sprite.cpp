/*
 * Draws one picture at a target size while its borders keep their thickness, in one of two ways.
 * With separate pieces, an init loads nine sprites, takePieceSizes derives the natural size and
 * insets, and layoutPieces scales or repeats them to fit. With a single image, rebuildSlices cuts
 * it into a grid and builds one triangle mesh. A tiled mesh too large for 16-bit indices keeps
 * just its corners, and makeRepeatPieces and fitRepeatPieces supply the rest as pieces repeated by
 * the shader.
 */
#include "widgets/Scale9Sprite.h"

#include <cmath>

#include "engine/base/Director.h"

namespace engine {
namespace {

constexpr StretchSprite::Texts kTexts{"engine/extensions/spritex/CCScale9Sprite",
                                      "engine::extension::Scale9Sprite::initWithPlist::<lambda>", "S9Sprite",
                                      "s9s SpriteFrame:%s is NULL", true};

}  // namespace

// The base class does not know the slot order, so the index of the centre is handed up: 4 in this
// enum, 1 in Scale3Sprite's.
Scale9Sprite::Scale9Sprite() : StretchSprite(Centre, kTexts) {}

Scale9Sprite* Scale9Sprite::create() {
    return createStretchSprite<Scale9Sprite>(&Node::init);
}

Scale9Sprite* Scale9Sprite::createWithImageName(const std::string& name, bool repeat, bool useExistFrames) {
    return createStretchSprite<Scale9Sprite>(&Scale9Sprite::initWithImageName, name, repeat, useExistFrames);
}

Scale9Sprite* Scale9Sprite::createWithGroupName(const std::string& name) {
    return createStretchSprite<Scale9Sprite>(&Scale9Sprite::initWithGroupName, name);
}

Scale9Sprite* Scale9Sprite::createWithPlist(const std::string& name, bool antiAlias) {
    return createStretchSprite<Scale9Sprite>(&Scale9Sprite::initWithPlist, name, antiAlias);
}

Scale9Sprite* Scale9Sprite::createWithRepeatFile(const std::string& name, bool useExistFrames) {
    return createStretchSprite<Scale9Sprite>(&Scale9Sprite::initWithRepeatFile, name, useExistFrames);
}

void Scale9Sprite::setIsFillCenter(bool fill) {
    // An unchanged value costs no rebuild. A change reaches the mesh in rebuildSlices, which
    // passes fillCentre_ to both the tile count and the triangles.
    if (fill == fillCentre_) return;
    fillCentre_ = fill;
    sliceDirty_ = true;
}

// ---- piece mode ----

void Scale9Sprite::takePieceSizes() {
    const Size c = pieceSize(Centre), l = pieceSize(Left), r = pieceSize(Right);
    const Size t = pieceSize(Top), b = pieceSize(Bottom), tl = pieceSize(TopLeft);
    // The width is summed along the middle row and the height along the middle column: side pieces
    // 10 wide round a centre 20 wide give 40.
    originalSize_ = Size(c.width + l.width + r.width, b.height + t.height + c.height);
    capInsets_ = Rect(tl.width, tl.height, c.width, c.height);
}

bool Scale9Sprite::initWithFramePrefix(const std::string& prefix) {
    if (!addFramePieces(prefix,
                        {{"C.png", Centre}, {"T.png", Top}, {"B.png", Bottom}, {"L.png", Left}, {"R.png", Right},
                         {"TL.png", TopLeft}, {"TR.png", TopRight}, {"BL.png", BottomLeft}, {"BR.png", BottomRight}},
                        "Scale9Sprite can not load :%s"))
        return false;
    takePieceSizes();
    sizeToPieces();
    return true;
}

bool Scale9Sprite::initWithRepeatFile(const std::string& name, bool useExistFrames) {
    releasePieces();
    // layoutPieces branches on this flag: when set, it lengthens the edges and the centre by
    // repeating instead of scaling them.
    repeatPieces_ = true;
    const std::string prefix =
        repeatPrefix(name, {"TL.png", "TR.png", "BL.png", "BR.png", "C.png", "L.png", "R.png", "T.png", "B.png"});
    // The number after the slot is the repeat axis: 0 for the top and bottom edges, which grow in
    // width, 1 for the left and right ones, which grow in height, 2 for the centre, which grows
    // both ways.
    if (!addRepeatPieces(prefix,
                         {{"TL.png", TopLeft, kNoRepeat, "CCScale9Sprite topLeftFrame create failed!"},
                          {"TR.png", TopRight, kNoRepeat, "CCScale9Sprite topRightFrame create failed!"},
                          {"BL.png", BottomLeft, kNoRepeat, "CCScale9Sprite bottomLeft create failed!"},
                          {"BR.png", BottomRight, kNoRepeat, "CCScale9Sprite bottomRight create failed!"},
                          {"C.png", Centre, 2, "CCScale9Sprite centerFrame create failed!"},
                          {"T.png", Top, 0, "CCScale9Sprite topFrame create failed!"},
                          {"B.png", Bottom, 0, "CCScale9Sprite bottomFrame create failed!"},
                          {"L.png", Left, 1, "CCScale9Sprite leftFrame create failed"},
                          {"R.png", Right, 1, "CCScale9Sprite rightFrame create failed!"}},
                         useExistFrames, "ERROR!"))
        return false;
    // Has to come first, since it fills originalSize_, which becomes the content size.
    takePieceSizes();
    setContentSize(originalSize_);
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Scale9Sprite::layoutPieces() {
    ScaleSpriteUnit* centre = slot(Centre);
    // The four corners and the centre are required; without one of them nothing is laid out.
    if (!slot(TopLeft) || !slot(TopRight) || !slot(BottomRight) || !slot(BottomLeft) || !centre) return;
    const Size tl = pieceSize(TopLeft), tr = pieceSize(TopRight), bl = pieceSize(BottomLeft), br = pieceSize(BottomRight);
    const Size t = pieceSize(Top), b = pieceSize(Bottom), l = pieceSize(Left), r = pieceSize(Right);
    const Size c = pieceSize(Centre);
    Size size = getContentSize();
    // What the corners leave for the middle: a width of 100 with corners of 10 and 10 leaves 80,
    // so a centre 20 wide is scaled by 4.
    float sizableW = size.width - tl.width - tr.width;
    float sizableH = size.height - tl.height - br.height;
    // No room for the middle: it collapses to zero and the node takes the width of the two side
    // pieces. The qualified Node call bypasses any override of setContentSize.
    if (sizableW <= 0) {
        sizableW = 0;
        size.width = r.width + l.width;
        Node::setContentSize(size);
    }
    if (sizableH <= 0) {
        sizableH = 0;
        size.height = t.height + b.height;
        Node::setContentSize(size);
    }
    if (!repeatPieces_) {
        const float sx = ratio(sizableW, c.width), sy = ratio(sizableH, c.height);
        centre->setScaleX(sx);
        centre->setScaleY(sy);
        for (Slot s : {Top, Bottom})
            if (slot(s)) slot(s)->setScaleX(sx);
        for (Slot s : {Left, Right})
            if (slot(s)) slot(s)->setScaleY(sy);
        // Whole points, each part truncated before the sum.
        const float x1 = std::trunc(bl.width), x2 = std::trunc(c.width * sx) + std::trunc(bl.width);
        // For example, a middle of 80.6 beside a corner of 10.7 ends at 80 + 10 = 90, not at 91.
        const float y1 = std::trunc(bl.height), y2 = std::trunc(c.height * sy) + std::trunc(bl.height);
        // These coordinates are the pieces' lower-left corners; the repeat branch below passes
        // their centres instead.
        placePiece(BottomLeft, 0, 0), placePiece(BottomRight, x2, 0), placePiece(TopLeft, 0, y2), placePiece(TopRight, x2, y2);
        placePiece(Left, 0, y1), placePiece(Right, x2, y1), placePiece(Bottom, x1, 0), placePiece(Top, x1, y2), placePiece(Centre, x1, y1);
        return;
    }
    lengthenPiece(Centre, sizableW, sizableH);
    lengthenPiece(Top, sizableW, t.height);
    lengthenPiece(Bottom, sizableW, b.height);
    lengthenPiece(Left, l.width, sizableH);
    lengthenPiece(Right, r.width, sizableH);
    // y grows upwards, so the top row stands on the bottom corner and the middle: with corners 10
    // high and a middle of 80, its centre is at 5 + 80 + 10 = 95.
    placePiece(TopLeft, tl.width / 2, tl.height / 2 + sizableH + bl.height);
    placePiece(TopRight, tl.width + sizableW + tr.width / 2, tr.height / 2 + sizableH + br.height);
    placePiece(BottomLeft, bl.width / 2, bl.height / 2);
    placePiece(BottomRight, bl.width + sizableW + br.width / 2, br.height / 2);
    placePiece(Top, sizableW / 2 + tl.width, t.height / 2 + sizableH + b.height);
    placePiece(Left, l.width / 2, b.height + sizableH / 2);
    placePiece(Right, l.width + sizableW + r.width / 2, b.height + sizableH / 2);
    placePiece(Bottom, sizableW / 2 + l.width, b.height / 2);
    placePiece(Centre, sizableW / 2 + l.width, b.height + sizableH / 2);
}

// ---- geometry ----

void Scale9Sprite::rebuildSlices() {
    SliceSource source;
    if (!sliceSource(source)) return;
    // Has to precede the copy of capInsets_ below, or the grid would use insets from before the
    // clearing.
    clearInsetsOnFirstRebuild();
    source.capInsets = capInsets_;
    Size target = targetSize_;
    const SliceGrid grid = computeSliceGrid(source, target);
    if (grid.grew) {
        // Smaller than the borders: grow back to them without marking anything dirty.
        targetSize_ = target;
        Node::setContentSize(target);
    }

    SliceLayout layout = SliceLayout::Stretched;
    if (repeat_) {
        // Dropped before the count is checked, so pieces from an earlier rebuild do not linger
        // beside a mesh that can now hold its own tiles.
        releasePieces();
        const float csf = source.contentScale;
        // Takes the span to fill and the length of one tile, both in points: at a content scale of
        // 2, a centre 40 pixels wide is a 20-point tile.
        const TileAxis ax = tileAxis(grid.x[2] - grid.x[1], grid.capPixels.size.width / csf);
        const TileAxis ay = tileAxis(grid.y[2] - grid.y[1], grid.capPixels.size.height / csf);
        layout = SliceLayout::Tiled;
        // The real counts decide: past 16 bits the shader's repeat takes the edges and the centre.
        if (!tiledCounts(ax, ay, fillCentre_).fitsSixteenBits()) {
            makeRepeatPieces(grid);
            layout = SliceLayout::CornersOnly;
        }
    }
    std::vector<V3F_C4B_T2F> vertices;
    std::vector<std::uint16_t> indices;
    buildSliceTriangles(grid, source, layout, fillCentre_, sliceColour(), vertices, indices);
    setSlicedPolygon(vertices, indices);
    if (layout == SliceLayout::CornersOnly) fitRepeatPieces(grid);
}

void Scale9Sprite::makeRepeatPieces(const SliceGrid& g) {
    struct PieceSpec {
        Slot slot;
        float x, y, w, h;
        int axis;
        const char* message;
    };
    const float csf = Director::getInstance()->getContentScaleFactor();
    const SliceCells& c = g.cells;
    // Offsets are added in pixels and divided back to points below: at scale 2, a sprite at 5
    // points with a left cell of 8 pixels has its centre at 10 + 8 = 18 pixels, or 9 points. y
    // runs downwards here, so the bottom strip has the largest offset.
    const float tx = spriteRect_.origin.x * csf, ty = spriteRect_.origin.y * csf;
    const PieceSpec specs[] = {
        {Centre, tx + c.leftW, ty + c.topH, c.centreW, c.centreH, 2, "Scale9Sprite setCapInsets centerFrame create failed!"},
        {Top, tx + c.leftW, ty, c.centreW, c.topH, 0, "Scale9Sprite setCapInsets topFrame create failed!"},
        {Bottom, tx + c.leftW, ty + c.topH + c.centreH, c.centreW, c.bottomH, 0,
         "Scale9Sprite setCapInsets bottomFrame create failed!"},
        {Left, tx, ty + c.topH, c.leftW, c.centreH, 1, "Scale9Sprite setCapInsets leftFrame create failed!"},
        {Right, tx + c.leftW + c.centreW, ty + c.topH, c.rightW, c.centreH, 1,
         "Scale9Sprite setCapInsets rightFrame create failed!"},
    };
    for (const PieceSpec& s : specs) {
        // The first failure ends the loop. The centre leads the table, so if it fails no edge is
        // made either and fitRepeatPieces returns at once.
        if (!addTexturePiece(Rect(s.x / csf, s.y / csf, s.w / csf, s.h / csf), s.slot, s.axis, s.message)) return;
    }
}

void Scale9Sprite::fitRepeatPieces(const SliceGrid& g) {
    if (!slot(Centre)) return;
    const float csf = Director::getInstance()->getContentScaleFactor();
    const float capX = g.capPixels.origin.x / csf, capY = g.capPixels.origin.y / csf;
    const float capW = g.capPixels.size.width / csf, capH = g.capPixels.size.height / csf;
    const float origW = g.originalPixels.width / csf, origH = g.originalPixels.height / csf;
    const float sw = g.sizableW, sh = g.sizableH;
    // Insets are measured from the top but positions from the bottom, so the bottom border is the
    // remainder: a picture 60 high with an inset at 10 that is 30 high leaves 20. The side pieces
    // and the centre start at that height.
    const float th = capY, bh = origH - capY - capH, rw = origW - capX - capW;
    lengthenPiece(Centre, sw, sh, rotated_);
    lengthenPiece(Top, sw, th, rotated_);
    lengthenPiece(Bottom, sw, bh, rotated_);
    lengthenPiece(Left, capX, sh, rotated_);
    lengthenPiece(Right, rw, sh, rotated_);
    placePiece(Top, capX + sw / 2, bh + sh + th / 2);
    placePiece(Left, capX / 2, bh + sh / 2);
    placePiece(Right, capX + sw + rw / 2, bh + sh / 2);
    placePiece(Bottom, capX + sw / 2, bh / 2);
    placePiece(Centre, capX + sw / 2, bh + sh / 2);
}

}  // namespace engine
