/*
 * Stretches or repeats a picture along one axis while its two end caps keep their length. In image
 * mode rebuildSlices cuts a single picture into three slices of triangles; in piece mode
 * layoutPieces arranges three separate sprites, Start, Centre and End. Start is the left or top
 * piece, End the right or bottom one, and horizontal_ picks the axis throughout. Both ways may
 * enlarge the requested size and write the result back to the node.
 */
#include "widgets/Scale3Sprite.h"

#include <cmath>

#include "engine/base/Director.h"

namespace engine {
namespace {

constexpr StretchSprite::Texts kTexts{"engine/extensions/spritex/CCScale3Sprite",
                                      "engine::extension::Scale3Sprite::initWithPlist::<lambda>", "S3Sprite",
                                      "s3s SpriteFrame:%s is NULL", false};

}  // namespace

Scale3Sprite::Scale3Sprite() : StretchSprite(Centre, kTexts) {}

Scale3Sprite* Scale3Sprite::create() {
    return createStretchSprite<Scale3Sprite>(&Node::init);
}

Scale3Sprite* Scale3Sprite::createWithGroupName(const std::string& name, bool horizontal) {
    return createStretchSprite<Scale3Sprite>(&Scale3Sprite::initWithGroupName, name, horizontal);
}

Scale3Sprite* Scale3Sprite::createWithImageName(const std::string& name, bool horizontal, bool repeat,
                                                bool useExistFrames) {
    return createStretchSprite<Scale3Sprite>(&Scale3Sprite::initWithImageName, name, horizontal, repeat, useExistFrames);
}

Scale3Sprite* Scale3Sprite::createWithPlist(const std::string& name, bool horizontal, bool antiAlias) {
    return createStretchSprite<Scale3Sprite>(&Scale3Sprite::initWithPlist, name, horizontal, antiAlias);
}

Scale3Sprite* Scale3Sprite::createWithRepeatFile(const std::string& name, bool horizontal, bool useExistFrames) {
    return createStretchSprite<Scale3Sprite>(&Scale3Sprite::initWithRepeatFile, name, horizontal, useExistFrames);
}

// ---- initialisers ----

bool Scale3Sprite::initWithGroupName(const std::string& name, bool horizontal) {
    // Set before the base initialiser runs, because initWithFramePrefix reads the axis to choose
    // between the L and R and the T and B names.
    horizontal_ = horizontal;
    return StretchSprite::initWithGroupName(name);
}

bool Scale3Sprite::initWithPlist(const std::string& name, bool horizontal, bool antiAlias) {
    horizontal_ = horizontal;
    return StretchSprite::initWithPlist(name, antiAlias);
}

bool Scale3Sprite::initWithImageName(const std::string& name, bool horizontal, bool repeat, bool useExistFrames) {
    const bool ok = StretchSprite::initWithImageName(name, repeat, useExistFrames);
    // Taken over only on success, so a failed call leaves the earlier axis in place.
    if (ok) horizontal_ = horizontal;
    return ok;
}

bool Scale3Sprite::initWithResMap(const std::string& name, bool horizontal, bool repeat) {
    const bool ok = StretchSprite::initWithResMap(name, repeat);
    if (ok) horizontal_ = horizontal;
    return ok;
}

void Scale3Sprite::takePieceSizes() {
    // The insets are the centre's rectangle, measured from the top left. Horizontal pieces 10, 20
    // and 10 wide and 30 high give insets (10, 0, 20, 30) and an original size of 40 by 30. Across
    // the axis only the centre's size counts.
    const Size s = pieceSize(Start), c = pieceSize(Centre), e = pieceSize(End);
    if (horizontal_) {
        capInsets_ = Rect(s.width, 0, c.width, c.height);
        originalSize_ = Size(s.width + c.width + e.width, c.height);
    } else {
        capInsets_ = Rect(0, s.height, c.width, c.height);
        originalSize_ = Size(c.width, s.height + c.height + e.height);
    }
}

bool Scale3Sprite::initWithFramePrefix(const std::string& prefix) {
    const char* start = horizontal_ ? "L.png" : "T.png";
    const char* end = horizontal_ ? "R.png" : "B.png";
    if (!addFramePieces(prefix, {{"C.png", Centre}, {start, Start}, {end, End}}, "Scale3Sprite can not load :%s"))
        return false;
    takePieceSizes();
    sizeToPieces();
    return true;
}

bool Scale3Sprite::initWithRepeatFile(const std::string& name, bool horizontal, bool useExistFrames) {
    releasePieces();
    resState_ = 0;
    horizontal_ = horizontal;
    repeatPieces_ = true;
    const std::string prefix =
        horizontal ? repeatPrefix(name, {"C.png", "L.png", "R.png"}) : repeatPrefix(name, {"C.png", "T.png", "B.png"});
    // Only the centre repeats, with 0 for a horizontal strip and 1 for a vertical one, as in
    // makeCentrePiece; the caps get kNoRepeat.
    const bool ok =
        horizontal ? addRepeatPieces(prefix,
                                     {{"L.png", Start, kNoRepeat, "ERROR:Scale3Sprite leftFrame failed"},
                                      {"R.png", End, kNoRepeat, "Scale3Sprite rightFrame create failed!"},
                                      {"C.png", Centre, 0, "Scale3Sprite centreFrame failed!"}},
                                     useExistFrames, "Error!")
                   : addRepeatPieces(prefix,
                                     {{"T.png", Start, kNoRepeat, "Scale3Sprite topFrame create failed"},
                                      {"B.png", End, kNoRepeat, "Scale3Sprite bottomFrame create failed!"},
                                      {"C.png", Centre, 1, "Scale3Sprite centreFrame failed!"}},
                                     useExistFrames, "Error!");
    if (!ok) return false;
    takePieceSizes();
    setContentSize(originalSize_);
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

Rect Scale3Sprite::fitCapInsets(const Rect& capInsets) const {
    Rect r = capInsets;
    // No insets: the middle third along the axis, before the cross axis is spanned.
    if (r == Rect()) {
        r = Rect(originalSize_.width / 3, originalSize_.height / 3, originalSize_.width / 3, originalSize_.height / 3);
    }
    // An original of 90 by 30 without insets starts as (30, 10, 30, 10) and ends, when horizontal,
    // as (30, 0, 30, 30).
    if (horizontal_) {
        r.origin.y = 0;
        r.size.height = originalSize_.height;
    } else {
        r.origin.x = 0;
        r.size.width = originalSize_.width;
    }
    return r;
}

Size Scale3Sprite::getLaidOutContentSize() {
    // A pending layout can still enlarge the content size, so it is finished before the size is
    // read.
    if (resState_ == 2) finishGeometry();
    return getContentSize();
}

// ---- image mode ----

void Scale3Sprite::rebuildSlices() {
    SliceSource source;
    if (!sliceSource(source)) return;
    // Comes before the copy below, so that the source gets the insets as this call leaves them.
    clearInsetsOnFirstRebuild();
    source.capInsets = capInsets_;
    source.growWidth = horizontal_;
    source.growHeight = !horizontal_;
    Size target = targetSize_;
    const SliceGrid grid = computeSliceGrid(source, target);
    if (grid.grew) {
        targetSize_ = target;
        Node::setContentSize(target);
    }
    SliceLayout layout = SliceLayout::Stretched;
    if (repeat_) {
        // Drops the centre piece of an earlier rebuild; if the tiles now fit the index range, it
        // would otherwise be drawn along with them.
        releasePieces();
        const float csf = source.contentScale;
        const TileAxis axis = horizontal_ ? tileAxis(grid.x[2] - grid.x[1], grid.capPixels.size.width / csf)
                                          : tileAxis(grid.y[2] - grid.y[1], grid.capPixels.size.height / csf);
        layout = SliceLayout::Tiled;
        // The real counts decide: past 16 bits the shader's repeat takes the centre.
        if (!threeSliceCounts(axis).fitsSixteenBits()) {
            makeCentrePiece(grid);
            layout = SliceLayout::CornersOnly;
        }
    }
    std::vector<V3F_C4B_T2F> vertices;
    std::vector<std::uint16_t> indices;
    buildThreeSliceTriangles(grid, source, horizontal_, layout, sliceColour(), vertices, indices);
    setSlicedPolygon(vertices, indices);
    if (layout == SliceLayout::CornersOnly) fitCentrePiece(grid);
}

void Scale3Sprite::makeCentrePiece(const SliceGrid& g) {
    const float csf = Director::getInstance()->getContentScaleFactor();
    const SliceCells& c = g.cells;
    const float tx = spriteRect_.origin.x * csf, ty = spriteRect_.origin.y * csf;
    Rect region;
    // A rotated frame lies on its side in the texture, so horizontal and unrotated or vertical and
    // rotated both have their caps left and right there, and the centre starts after leftW. Width
    // and height swap with the rotation as well.
    if (horizontal_ != rotated_) {
        region = Rect(tx + c.leftW, ty, rotated_ ? c.centreH : c.centreW, rotated_ ? c.centreW : c.centreH);
    } else {
        region = Rect(tx, ty + c.topH, rotated_ ? c.centreH : c.centreW, rotated_ ? c.centreW : c.centreH);
    }
    addTexturePiece(Rect(region.origin.x / csf, region.origin.y / csf, region.size.width / csf,
                         region.size.height / csf),
                    Centre, horizontal_ ? 0 : 1, "Scale3Sprite setCapInsets centerFrame create failed!");
}

void Scale3Sprite::fitCentrePiece(const SliceGrid& g) {
    ScaleSpriteUnit* centre = slot(Centre);
    if (!centre) return;
    const float csf = Director::getInstance()->getContentScaleFactor();
    const float capX = g.capPixels.origin.x / csf, capY = g.capPixels.origin.y / csf;
    const float capW = g.capPixels.size.width / csf, capH = g.capPixels.size.height / csf;
    const float origW = g.originalPixels.width / csf, origH = g.originalPixels.height / csf;
    const float sw = g.sizableW, sh = g.sizableH;
    const Rect r = centre->getTextureRect();
    // The trims of a trimmed frame (points): what lies left of and below the stored rectangle.
    const float trimLeft = (originalSize_.width - spriteRect_.size.width) / 2 + offset_.x;
    // Half the size difference is the trim of a centred picture, and offset_ shifts it: original
    // height 30, stored height 20 and offset -1 leave 4 below.
    const float trimBottom = (originalSize_.height - spriteRect_.size.height) / 2 + offset_.y;
    if (horizontal_) {
        // With those numbers the frame offset is (20 - 30) / 2 + 4 = -1, the distance of the
        // stored picture's middle from the full frame's middle.
        centre->setFrameOffset(Vec2(0, (r.size.height - origH) / 2 + trimBottom));
        // The rectangle is made as long as the gap instead of scaling the piece, so the texture
        // repeats along the axis; only the cross axis is scaled.
        centre->setTextureRect(Rect(r.origin.x, r.origin.y, sw, r.size.height), rotated_, Size(sw, origH));
        centre->setScaleY(ratio(sh, capH));
        centre->setPosition(sw / 2 + capX, sh / 2);
    } else {
        centre->setFrameOffset(Vec2((r.size.width - origW) / 2 + trimLeft, 0));
        centre->setTextureRect(Rect(r.origin.x, r.origin.y, r.size.width, sh), rotated_, Size(origW, sh));
        centre->setScaleX(ratio(sw, capW));
        // Cap insets count from the top while positions count from the bottom, so the lower cap's
        // height is what remains: 90 - 30 - 40 = 20 puts the middle at 20 + sh / 2.
        centre->setPosition(sw / 2 + capX, (origH - capY - capH) + sh / 2);
    }
}

// ---- piece mode ----

void Scale3Sprite::layoutPieces() {
    ScaleSpriteUnit *start = slot(Start), *centre = slot(Centre), *end = slot(End);
    if (!start || !centre || !end) return;
    const Size s = start->getContentSize(), c = centre->getContentSize(), e = end->getContentSize();
    Size size = getContentSize();
    if (horizontal_) {
        float centreW = size.width - s.width - e.width;
        // A size shorter than the two caps is raised to their sum and the centre shrinks to
        // nothing; the caps are not squeezed along the axis. Node::setContentSize is named
        // outright, which bypasses any override of it.
        if (centreW <= 0) {
            centreW = 0;
            size.width = e.width + s.width;
            Node::setContentSize(size);
        }
        const float sy = ratio(size.height, c.height);
        if (!repeatPieces_) {
            const float sx = ratio(centreW, c.width);
            centre->setScaleX(sx);
            // The caps follow the centre's ratio across the axis, not their own heights.
            for (ScaleSpriteUnit* piece : {centre, start, end}) piece->setScaleY(sy);
            start->setPosition(0, 0);
            centre->setPosition(s.width, 0);
            // Truncated to whole points, so the cap overlaps the centre's end by a fraction rather
            // than leaving a gap. A width of 100.5 with caps 10 and 15 gives a centre of 75.5 and
            // an end at 85.
            end->setPosition(std::trunc(c.width * sx) + s.width, 0);
            return;
        }
        // The repeating centre is lengthened, not scaled, and the pieces are placed by their
        // middles here, where the stretched layout above places them by their lower left corners.
        lengthenPiece(Centre, centreW, c.height);
        for (ScaleSpriteUnit* piece : {centre, start, end}) piece->setScaleY(sy);
        start->setPosition(s.width / 2, size.height / 2);
        end->setPosition(s.width + centreW + e.width / 2, size.height / 2);
        centre->setPosition(centreW / 2 + s.width, size.height / 2);
        return;
    }
    float centreH = size.height - s.height - e.height;
    if (centreH <= 0) {
        centreH = 0;
        size.height = e.height + s.height;
        Node::setContentSize(size);
    }
    const float sx = ratio(size.width, c.width);
    if (!repeatPieces_) {
        const float sy = ratio(centreH, c.height);
        centre->setScaleY(sy);
        for (ScaleSpriteUnit* piece : {centre, start, end}) piece->setScaleX(sx);
        // y grows upwards, so End, the bottom piece, sits at 0 and Start on top.
        end->setPosition(0, 0);
        centre->setPosition(0, e.height);
        start->setPosition(0, std::trunc(c.height * sy) + e.height);
        return;
    }
    lengthenPiece(Centre, c.width, centreH);
    for (ScaleSpriteUnit* piece : {centre, start, end}) piece->setScaleX(sx);
    // For a height of 100 with Start 10 and End 15 the centre is 75 high, and the middles of
    // Start, End and Centre lie at 95, 7.5 and 52.5.
    start->setPosition(size.width / 2, e.height + centreH + s.height / 2);
    end->setPosition(size.width / 2, e.height / 2);
    centre->setPosition(size.width / 2, centreH / 2 + e.height);
}

}  // namespace engine
