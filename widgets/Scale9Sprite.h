#pragma once
// The 9-slice sprite: four corners that keep their size, four edges stretched along their
// edge and a centre stretched both ways. Image mode tiles with the repeat flag; piece mode
// takes nine pieces named prefix + "TL.png", "T.png" ... "BR.png". Game thread.
#include <string>

#include "widgets/StretchSprite.h"

namespace engine {

class Scale9Sprite : public StretchSprite {
public:
    // Piece slots, in the order of the nine cells.
    enum Slot { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight, kSlots };

    Scale9Sprite();
    static Scale9Sprite* create();
    static Scale9Sprite* createWithImageName(const std::string& name, bool repeat, bool useExistFrames);
    static Scale9Sprite* createWithGroupName(const std::string& name);
    static Scale9Sprite* createWithPlist(const std::string& name, bool antiAlias);
    static Scale9Sprite* createWithRepeatFile(const std::string& name, bool useExistFrames);

    // Piece mode with the edges and the centre lengthened by the shader's repeat: files named
    // by any one piece's name or the name with ".png", or frames with useExistFrames.
    bool initWithRepeatFile(const std::string& name, bool useExistFrames);

    bool getIsFillCenter() const { return fillCentre_; }
    void setIsFillCenter(bool fill);

protected:
    bool initWithFramePrefix(const std::string& prefix) override;
    void rebuildSlices() override;
    void layoutPieces() override;

private:
    void makeRepeatPieces(const SliceGrid& grid);
    void fitRepeatPieces(const SliceGrid& grid);
    void takePieceSizes();
};

}  // namespace engine
