#pragma once
// Grid actions: our layer for the engine kit's 3D grid effects. While one runs, its target is
// drawn each frame into a window-sized render texture (the target itself is hidden) and that
// texture is shown as a grid of gridWidth x gridHeight cells in window coordinates; each step
// moves the grid's vertices:
//  - Waves3D: z += sin(2 pi t waves + (x + y) 0.01) x amplitude x amplitude rate, with t the
//    action's progress, so the wave runs `waves` periods over the duration;
//  - Shaky3D: every step each vertex is its rest position plus random offsets in [-range,
//    range) from the classic generator, in x and y, and in z only with shakeZ.
// The target needs a parent (the grid is drawn in its place); when the action stops the grid
// goes and the target shows again. Game thread.
#include <vector>

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Node.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

class RenderTexture;
class Sprite;

// Draws its target through the render texture and the grid (a child of the target's parent).
class GridEffectNode : public Node {
public:
    static GridEffectNode* create(Node* target, Size gridSize);
    ~GridEffectNode() override;
    bool initWithTarget(Node* target, Size gridSize);
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;

    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }
    // Rest and current positions of vertex (column i, row j), i in [0, columns], j in [0, rows].
    Vec3 getOriginalVertex(int i, int j) const { return original_[index(i, j)]; }
    Vec3 getVertex(int i, int j) const { return current_[index(i, j)]; }
    void setVertex(int i, int j, Vec3 position);
    // Hands the moved vertices to the grid's sprite.
    void applyVertices();
    Sprite* getGridSprite() const { return sprite_; }

private:
    int index(int i, int j) const { return j * (columns_ + 1) + i; }

    Node* target_ = nullptr;  // retained
    RenderTexture* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
    int columns_ = 1, rows_ = 1;
    Size window_;
    std::vector<Vec3> original_, current_;
    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<std::uint16_t> indices_;
};

class GridAction : public ActionInterval {
public:
    GridAction(float duration, Size gridSize) : ActionInterval(duration), gridSize_(gridSize) {}
    ~GridAction() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    GridEffectNode* getGrid() const { return grid_; }
    Size getGridSize() const { return gridSize_; }

protected:
    Size gridSize_;
    GridEffectNode* grid_ = nullptr;
};

class Waves3D : public GridAction {
public:
    static Waves3D* create(float duration, Size gridSize, unsigned waves, float amplitude);
    Waves3D(float duration, Size gridSize, unsigned waves, float amplitude)
        : GridAction(duration, gridSize), waves_(waves), amplitude_(amplitude) {}
    void update(float time) override;
    Waves3D* clone() const override;
    Waves3D* reverse() const override { return clone(); }
    float getAmplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float getAmplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) { amplitudeRate_ = rate; }

private:
    unsigned waves_;
    float amplitude_;
    float amplitudeRate_ = 1.0f;
};

class Shaky3D : public GridAction {
public:
    static Shaky3D* create(float duration, Size gridSize, int range, bool shakeZ);
    Shaky3D(float duration, Size gridSize, int range, bool shakeZ)
        : GridAction(duration, gridSize), range_(range), shakeZ_(shakeZ) {}
    void update(float time) override;
    Shaky3D* clone() const override;
    Shaky3D* reverse() const override { return clone(); }

private:
    int range_;
    bool shakeZ_;
};

}  // namespace engine
