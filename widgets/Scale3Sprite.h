#pragma once
// The 3-slice sprite: a start cap, a centre and an end cap side by side (horizontal) or
// stacked (vertical). It stretches only along its axis; across it the picture is scaled as a
// whole, so its cap insets always span the cross axis. Pieces are named prefix + "L.png",
// "C.png", "R.png" (horizontal) or "T.png", "C.png", "B.png" (vertical). Game thread.
#include <string>

#include "widgets/StretchSprite.h"

namespace engine {

class Scale3Sprite : public StretchSprite {
public:
    // Start is the left (horizontal) or top (vertical) cap, End the right or bottom one.
    enum Slot { Start, Centre, End, kSlots };

    Scale3Sprite();
    static Scale3Sprite* create();
    static Scale3Sprite* createWithGroupName(const std::string& name, bool horizontal);
    static Scale3Sprite* createWithImageName(const std::string& name, bool horizontal, bool repeat,
                                             bool useExistFrames);
    static Scale3Sprite* createWithPlist(const std::string& name, bool horizontal, bool antiAlias);
    static Scale3Sprite* createWithRepeatFile(const std::string& name, bool horizontal, bool useExistFrames);

    bool initWithGroupName(const std::string& name, bool horizontal);
    bool initWithPlist(const std::string& name, bool horizontal, bool antiAlias);
    // Pieces from files (or frames); only the centre is lengthened by the shader's repeat.
    bool initWithRepeatFile(const std::string& name, bool horizontal, bool useExistFrames);
    // The orientation takes effect at the image's next application (for insets never set: the
    // first rebuild).
    bool initWithImageName(const std::string& name, bool horizontal, bool repeat, bool useExistFrames);
    bool initWithResMap(const std::string& name, bool horizontal, bool repeat);

    bool isHorizontal() const { return horizontal_; }
    // Rebuilds or lays out only when already loaded; the loading state moves on in the visit.
    Size getLaidOutContentSize() override;

protected:
    bool initWithFramePrefix(const std::string& prefix) override;
    void rebuildSlices() override;
    void layoutPieces() override;
    Rect fitCapInsets(const Rect& capInsets) const override;

private:
    void takePieceSizes();
    void makeCentrePiece(const SliceGrid& grid);
    void fitCentrePiece(const SliceGrid& grid);

    bool horizontal_ = true;
};

}  // namespace engine
