#pragma once
// A sprite for 3D scenes that turns to the visiting camera at every qualifying visit: facing the
// camera's position (mode 0) or its viewing direction (1), or turning only about a fixed axis
// taken in world space (2) or in its own space (3). It can keep its orientation while only its
// position changes, test a bounding sphere against the camera's frustum (and hand the result
// to its children), and orders itself and its children by their depth in the camera's view. It
// draws through the sprite's twin with the billboard transform. Game thread.
#include <cstdint>

#include "engine/2d/Sprite.h"

namespace engine {

class Camera;

class BillBoard : public Sprite {
public:
    enum Mode { kViewPointOriented = 0, kViewPlaneOriented = 1, kFixedAxisWorld = 2, kFixedAxisLocal = 3 };

    // Without an image: it draws nothing of its own and only carries its children.
    static BillBoard* create(int mode = kViewPointOriented);
    static BillBoard* create(const std::string& file, int mode = kViewPointOriented);
    static BillBoard* createWithTexture(Texture2D* texture, int mode = kViewPointOriented);
    BillBoard();

    // Modes outside 0 to 3 are refused with an error line; the mode stays.
    void setMode(int mode);
    int getMode() const { return mode_; }
    // Stored normalised; it takes effect at the next full orientation update.
    void setFixAxis(Vec3 axis);
    Vec3 getFixAxis() const { return fixAxis_; }
    void setIsUpdateIntensive(bool on);
    bool isUpdateIntensive() const { return updateIntensive_; }
    // A negative radius is half the diagonal of the content box's larger anchor side.
    void enableCheckBoundingSphereVisible(bool enable, float radius, bool passToChildren);
    float getBoundingSphereRadius() const { return sphereRadius_; }
    bool isSphereVisible() const { return insideBounds_; }
    const Mat4& getBillboardTransform() const { return billboardTransform_; }

    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    Mat4 getNodeToWorldTransform() const override { return billboardTransform_; }
    bool checkIntersectWithRay(Vec3 start, Vec3 end, Vec3* outPoint, bool recursive, bool returnIfFound, int type,
                               const Rect& rect) override;
    void updateBillboards() override { needsUpdate_ = true; }

private:
    static bool isValidMode(int mode) { return mode >= kViewPointOriented && mode <= kFixedAxisLocal; }
    bool updateOrientation(bool visibleByCamera, std::uint32_t flags);
    void orientTo(Camera& camera);

    Mat4 billboardTransform_;
    int mode_ = kViewPointOriented;
    Vec3 fixAxis_{0, 1, 0};
    float sphereRadius_ = 0;
    bool checkSphere_ = false;
    bool passToChildren_ = false;
    bool modeChanged_ = false;
    bool noSelfDraw_ = false;
    bool updateIntensive_ = true;
    bool needsUpdate_ = true;
};

}  // namespace engine
