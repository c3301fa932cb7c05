#pragma once
// A text label on an atlas node: each character selects one cell of a character-map texture,
// counted from the map's first character. Characters whose cell lies outside the map draw
// nothing. Game thread.
#include <string>

#include "engine/2d/AtlasNode.h"

namespace engine {

class LabelAtlas : public AtlasNode {
public:
    // Null when the map, its texture or its cell size is missing.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile);
    static LabelAtlas* createEmpty();

    // The property-list form: "textureFilename" (beside the list), "itemWidth", "itemHeight",
    // "firstChar". False when the list, the texture or the init failed.
    bool initWithString(const std::string& text, const std::string& charMapFile);
    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startChar);

    void setString(const std::string& text);
    const std::string& getString() const { return string_; }
    std::string getDescription() const override;
    void updateAtlasValues() override;
    void updateColor() override;

private:
    std::string string_;
    int mapStartChar_ = 0;
};

}  // namespace engine
