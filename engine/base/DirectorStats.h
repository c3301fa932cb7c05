#pragma once
// The on-screen frame statistics as the 2D layer draws them: three labels (frame rate, draw
// calls, vertices) over the built-in character image.
#include <array>
#include <memory>
#include <string>

namespace engine {

class DirectorStatsLabels {
public:
    enum Line { kFrameRate = 0, kCalls = 1, kVertices = 2 };
    virtual ~DirectorStatsLabels() = default;
    virtual void setText(Line line, const std::string& text) = 0;
    virtual std::string getText(Line line) const = 0;
    virtual void setPosition(Line line, float x, float y) = 0;
    // Draws the vertices, calls and frame-rate labels, in that order, over the scene.
    virtual void visit() = 0;
};

// The labels with these texts (in line order); null when the image or its texture fails.
using DirectorStatsLabelMaker = std::unique_ptr<DirectorStatsLabels> (*)(const std::array<std::string, 3>& texts);

}  // namespace engine
