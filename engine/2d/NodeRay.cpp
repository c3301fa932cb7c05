// Node: the ray test against a node's rectangle (or its diamond) and its children's.
#include "engine/2d/Node.h"

namespace engine {

namespace {
// Tests a ray against a node's area and, on request, its descendants. checkIntersectWithRay builds
// the world matrix, checkIntersectWithRayAt picks three points for a rectangle or diamond, and
// intersectRayWithWorld tests them and recurses through intersectRayWithTransform. A distance up
// to kHitLimit counts as a hit; Ray::kMiss is the starting value for none.
constexpr float kHitLimit = 1.01f;

// Three points whose parallelogram is the rectangle itself.
}  // namespace

void Node::contentCorners(const Rect& r, Vec3& p0, Vec3& p1, Vec3& p2) {
    // The fourth corner is p0 + p2 - p1: a 10 by 4 rectangle at the origin gives (0, 4), (0, 0),
    // (10, 0), which imply (10, 4).
    p0 = {r.getMinX(), r.getMaxY(), 0};
    p1 = {r.getMinX(), r.getMinY(), 0};
    p2 = {r.getMaxX(), r.getMinY(), 0};
}

bool Node::checkIntersectWithRay(Vec3 start, Vec3 end, Vec3* outPoint, bool recursive, bool returnIfFound, int type,
                                 const Rect& rect) {
    const Mat4 parentTransform =
        parent_ && !parent_->isPendingDelete() ? parent_->getNodeToWorldTransform() : Mat4::identity();
    return checkIntersectWithRayAt(parentTransform * getNodeToParentTransform(), start, end, outPoint, recursive,
                                   returnIfFound, type, rect);
}

bool Node::checkIntersectWithRayAt(const Mat4& world, Vec3 start, Vec3 end, Vec3* outPoint, bool recursive,
                                   bool returnIfFound, int type, const Rect& rect) {
    // A zero-sized rect stands for the node's whole content area.
    const Rect area = rect.size.isZero() ? Rect(0, 0, contentSize_.width, contentSize_.height) : rect;
    Vec3 p0, p1, p2;
    if (type == 0) {
        contentCorners(area, p0, p1, p2);
    } else if (type == 1) {
        // Edge midpoints make the diamond: a 10 by 4 area gives (5, 4), (0, 2), (5, 0), which
        // imply (10, 2). Any type other than 0 or 1 leaves the points zero, so the node's own area
        // is not tested.
        p0 = {area.getMidX(), area.getMaxY(), 0};
        p1 = {area.getMinX(), area.getMidY(), 0};
        p2 = {area.getMidX(), area.getMinY(), 0};
    }
    Vec3 point;
    const float distance =
        intersectRayWithWorld(Ray(start, end - start), world, &point, Ray::kMiss, recursive, returnIfFound, p0, p1, p2);
    if (outPoint) *outPoint = distance <= kHitLimit ? point : Vec3();
    return distance <= kHitLimit;
}

float Node::intersectRayWithTransform(const Ray& ray, const Mat4& parentTransform, Vec3* outPoint, float best,
                                      bool recursive, bool returnIfFound, Vec3 p0, Vec3 p1, Vec3 p2) {
    return intersectRayWithWorld(ray, parentTransform * getNodeToParentTransform(), outPoint, best, recursive,
                                 returnIfFound, p0, p1, p2);
}

float Node::intersectRayWithWorld(const Ray& ray, const Mat4& world, Vec3* outPoint, float best, bool recursive,
                                  bool returnIfFound, Vec3 p0, Vec3 p1, Vec3 p2) {
    const Vec3 zero;
    // Three zero points mean there is no area to test, as for a child of zero size; its children
    // are still searched.
    if (!(p0 == zero && p1 == zero && p2 == zero)) {
        Vec3 hit;
        const float t = ray.intersectsTriangle(world.transformPoint(p0), world.transformPoint(p1),
                                               world.transformPoint(p2), &hit, true);
        if (t <= kHitLimit) {
            *outPoint = hit;
            best = t;
            if (returnIfFound) return best;
        }
    }
    if (!recursive) return best;
    for (Node* child : children_) {
        Vec3 c0, c1, c2, hit;
        contentCorners(Rect(0, 0, child->contentSize_.width, child->contentSize_.height), c0, c1, c2);
        // Each child starts from kMiss, so its result tells of a hit in its own subtree and not of
        // an earlier one. Without returnIfFound, a later child's hit replaces the earlier one.
        const float t = child->intersectRayWithTransform(ray, world, &hit, Ray::kMiss, true, returnIfFound, c0, c1, c2);
        if (t <= kHitLimit) {
            *outPoint = hit;
            best = t;
            if (returnIfFound) break;
        }
    }
    return best;
}

}  // namespace engine
