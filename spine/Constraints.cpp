/*
 * Poses bones so that they follow a target, by one of two routes. The IK solvers and the local
 * transform work out new local values and have spBone_updateWorldTransformWith rebuild the world
 * matrix; the world transform and the path constraint edit the world matrix in place and clear
 * appliedValid. ensureApplied links the two, refreshing the applied local values before code that
 * starts from them. A target bone's world values are read as they stand, so they must be up to
 * date before the apply call.
 */
#include "spine/Constraints.h"

#include <algorithm>
#include <cmath>

#include "spine/MathUtil.h"
#include "spine/Skeleton.h"

namespace spine {
namespace {

constexpr float kEpsilon = 1e-5f;

// Without this, a step working on local values would start from the pose before the last direct
// edit of the world matrix.
void ensureApplied(spBone* bone) {
    if (!bone->appliedValid) spBone_updateAppliedTransform(bone);
}

// Sign of the reflection of the space a bone's local rotation lives in.
float parentSide(const spBone* bone) {
    // A root is mirrored when exactly one axis is flipped; flipping both is a half turn, which
    // keeps the sense of rotation.
    if (!bone->parent) return (bone->skeleton->flipX != bone->skeleton->flipY) ? -1.f : 1.f;
    const spBone* p = bone->parent;
    // A negative determinant means the parent mirrors its children: a = 1, d = -1 with b = c = 0
    // gives -1.
    return p->a * p->d - p->b * p->c < 0 ? -1.f : 1.f;
}

// Turns both axes, (a, c) and (b, d), by the same angle, so their lengths and the angle between
// them stay and the origin does not move. The old values are copied first because c and d are
// computed after a and b have been overwritten.
void rotateWorld(spBone* bone, float degrees) {
    float cosR = cosDeg(degrees), sinR = sinDeg(degrees);
    float a = bone->a, b = bone->b, c = bone->c, d = bone->d;
    bone->a = cosR * a - sinR * c, bone->b = cosR * b - sinR * d;
    bone->c = sinR * a + cosR * c, bone->d = sinR * b + cosR * d;
}

void applyIkOne(spBone* bone, const spBone* target, float mix) {
    ensureApplied(bone);
    float tx, ty;
    if (bone->parent) {
        // ax and ay are in the parent's space, so the target has to be brought there before the
        // two can be subtracted.
        spBone_worldToLocal(bone->parent, target->worldX, target->worldY, &tx, &ty);
    } else {
        tx = target->worldX, ty = target->worldY;
    }
    float angle = atan2Deg(ty - bone->ay, tx - bone->ax) - bone->ashearX;
    // Wrapping makes the bone take the shorter way: from 170 to -170 the difference -340 becomes
    // 20, so mix 0.5 gives 180 and not 0.
    float rotation = bone->arotation + wrap180(angle - bone->arotation) * mix;
    spBone_updateWorldTransformWith(bone, bone->ax, bone->ay, rotation, bone->ascaleX, bone->ascaleY, bone->ashearX, bone->ashearY);
}

// Solves the triangle of parent origin, child origin and target in world space, then applies the
// difference from the current pose as local rotations.
void applyIkTwo(spBone* parent, spBone* child, const spBone* target, int bend, float mix) {
    ensureApplied(parent);
    // The parent is rebuilt before the child so that the lengths and angles measured below belong
    // to one consistent pose.
    spBone_updateWorldTransformWith(parent, parent->ax, parent->ay, parent->arotation, parent->ascaleX, parent->ascaleY,
                                    parent->ashearX, parent->ashearY);
    spBone_updateWorldTransform(child);
    float px = parent->worldX, py = parent->worldY;
    float l1 = std::hypot(child->worldX - px, child->worldY - py);
    float l2 = child->data->length * spBone_getWorldScaleX(child);
    float dx = target->worldX - px, dy = target->worldY - py;
    float d = std::hypot(dx, dy);
    // A side of almost no length leaves no triangle to solve, and l1 or d at zero would divide by
    // zero below. The parent alone then aims at the target and the child is rebuilt to follow it.
    if (l1 < kEpsilon || l2 < kEpsilon || d < kEpsilon) {
        applyIkOne(parent, target, mix);
        spBone_updateWorldTransform(child);
        return;
    }
    // With l1 = 3 and l2 = 2 the chain reaches distances 1 to 5; a target at 8 is treated as 5,
    // which gives cosA = 1 and a straight chain.
    d = std::clamp(d, std::fabs(l1 - l2), l1 + l2);
    // Rounding can carry the quotient just past 1, where acos would return NaN.
    float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.f, 1.f);
    float toTarget = atan2Deg(dy, dx);
    // bend chooses the side of the target line on which the child's origin lies. With l1 = l2 = d
    // = 1 and the target at 0 degrees, acos(0.5) is 60, so bend 1 gives theta1 = -60 and, below,
    // theta2 = 60.
    float theta1 = toTarget - (float)bend * std::acos(cosA) * SP_RAD_DEG;
    float ex = px + l1 * cosDeg(theta1), ey = py + l1 * sinDeg(theta1);
    // The target pulled to the clamped distance, so that it lies l2 away from the child's new
    // origin.
    float reachX = px + d * cosDeg(toTarget), reachY = py + d * sinDeg(toTarget);
    float theta2 = atan2Deg(reachY - ey, reachX - ex);
    // The parent's arm is measured towards the child's origin, not along the parent's x axis,
    // because the child may sit off that axis.
    float toChild = atan2Deg(child->worldY - py, child->worldX - px);
    float childWorld = spBone_getWorldRotationX(child);
    float turn1 = wrap180(theta1 - toChild);
    // The parent's turn already carries the child along, so only the change of the angle between
    // the two is left. In the example above, a chain lying straight at 0 degrees gets turn1 = -60
    // and turn2 = 120.
    float turn2 = wrap180((theta2 - theta1) - (childWorld - toChild));
    spBone_updateWorldTransformWith(parent, parent->ax, parent->ay, parent->arotation + turn1 * mix * parentSide(parent),
                                    parent->ascaleX, parent->ascaleY, parent->ashearX, parent->ashearY);
    // Must follow the parent's update, since the child's matrix is built on the parent's new one.
    spBone_updateWorldTransformWith(child, child->x, child->y, child->rotation + turn2 * mix * parentSide(child), child->scaleX,
                                    child->scaleY, child->shearX, child->shearY);
}

// Applies rotation, translation, scale and shear in that order, each to the matrix the step before
// it left; a mix of zero skips its step.
void transformWorld(spTransformConstraint* self, spBone* bone) {
    const spTransformConstraintData* data = self->data;
    const spBone* t = self->target;
    bool relative = data->relative;
    if (self->rotateMix != 0) {
        float targetAngle = atan2Deg(t->c, t->a) + data->offsetRotation;
        // In relative mode the target's angle is itself the amount to turn; otherwise it is the
        // wrapped difference between the two x axes.
        float r = relative ? targetAngle : wrap180(targetAngle - atan2Deg(bone->c, bone->a));
        rotateWorld(bone, r * self->rotateMix);
    }
    if (self->translateMix != 0) {
        float tx, ty;
        spBone_localToWorld(t, data->offsetX, data->offsetY, &tx, &ty);
        if (relative) {
            bone->worldX += tx * self->translateMix, bone->worldY += ty * self->translateMix;
        } else {
            bone->worldX += (tx - bone->worldX) * self->translateMix, bone->worldY += (ty - bone->worldY) * self->translateMix;
        }
    }
    if (self->scaleMix != 0) {
        float axes[2][2] = {{bone->a, bone->c}, {bone->b, bone->d}};
        float targetScale[2] = {std::hypot(t->a, t->c), std::hypot(t->b, t->d)};
        float offsets[2] = {data->offsetScaleX, data->offsetScaleY};
        for (int k = 0; k < 2; ++k) {
            float s = std::hypot(axes[k][0], axes[k][1]);
            // An axis without length has no direction to stretch, and dividing by s would fail.
            if (s < kEpsilon) continue;
            // For s = 2, target scale 1.5, no offset and mix 0.5, relative gives 2 * 1.25 = 2.5
            // and absolute gives 2 - 0.25 = 1.75.
            float scaled = relative ? s * (1 + (targetScale[k] - 1 + offsets[k]) * self->scaleMix)
                                    : s + (targetScale[k] + offsets[k] - s) * self->scaleMix;
            axes[k][0] *= scaled / s, axes[k][1] *= scaled / s;
        }
        bone->a = axes[0][0], bone->c = axes[0][1], bone->b = axes[1][0], bone->d = axes[1][1];
    }
    if (self->shearMix != 0) {
        float targetShear = atan2Deg(t->d, t->b) - atan2Deg(t->c, t->a) + data->offsetShearY;
        float ownShear = atan2Deg(bone->d, bone->b) - atan2Deg(bone->c, bone->a);
        // Unsheared axes stand 90 degrees apart, so relative mode adds only the excess: a target
        // at 100 with mix 0.5 adds 5.
        float r = (relative ? targetShear - 90 : wrap180(targetShear - ownShear)) * self->shearMix;
        // Only the y axis turns, at unchanged length, which keeps the x axis direction set by the
        // rotation step.
        float by = atan2Deg(bone->d, bone->b) + r, len = std::hypot(bone->b, bone->d);
        bone->b = cosDeg(by) * len, bone->d = sinDeg(by) * len;
    }
    // The applied local values no longer match the edited matrix; clearing the flag makes
    // ensureApplied recompute them.
    bone->appliedValid = false;
}

void transformLocal(spTransformConstraint* self, spBone* bone) {
    const spTransformConstraintData* data = self->data;
    spBone* t = self->target;
    // Both bones may have had their matrices edited by an earlier constraint, so both are
    // refreshed before their local values are read.
    ensureApplied(t);
    ensureApplied(bone);
    float rotation = bone->arotation, x = bone->ax, y = bone->ay, sx = bone->ascaleX, sy = bone->ascaleY, shearY = bone->ashearY;
    if (data->relative) {
        rotation += (t->arotation + data->offsetRotation) * self->rotateMix;
        x += (t->ax + data->offsetX) * self->translateMix;
        y += (t->ay + data->offsetY) * self->translateMix;
        // The target's scale acts as a factor around 1: 1.5 with no offset and mix 0.5 multiplies
        // by 1.25, and a target scale of 1 changes nothing.
        sx *= (t->ascaleX - 1 + data->offsetScaleX) * self->scaleMix + 1;
        sy *= (t->ascaleY - 1 + data->offsetScaleY) * self->scaleMix + 1;
        shearY += (t->ashearY + data->offsetShearY) * self->shearMix;
    } else {
        rotation += wrap180(t->arotation + data->offsetRotation - rotation) * self->rotateMix;
        x += (t->ax + data->offsetX - x) * self->translateMix;
        y += (t->ay + data->offsetY - y) * self->translateMix;
        // Scales not above kEpsilon, negative ones included, keep their value in absolute mode.
        if (sx > kEpsilon) sx += (t->ascaleX + data->offsetScaleX - sx) * self->scaleMix;
        if (sy > kEpsilon) sy += (t->ascaleY + data->offsetScaleY - sy) * self->scaleMix;
        shearY += wrap180(t->ashearY + data->offsetShearY - shearY) * self->shearMix;
    }
    spBone_updateWorldTransformWith(bone, x, y, rotation, sx, sy, bone->ashearX, shearY);
}

struct Point {
    float x, y;
};

// Cubic Bezier through p[0] at t = 0 and p[3] at t = 1, with p[1] and p[2] as handles.
Point bezier(const Point* p, float t) {
    float u = 1 - t;
    float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x, w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y};
}

// Derivative of bezier by t; at t = 0 it is 3 * (p[1] - p[0]). locate uses only its direction.
Point bezierTangent(const Point* p, float t) {
    float u = 1 - t;
    float w0 = -3 * u * u, w1 = 3 * u * u - 6 * u * t, w2 = 6 * u * t - 3 * t * t, w3 = 3 * t * t;
    return {w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x, w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y};
}

constexpr int kSegments = 16;

// Posed path prepared for lookup by distance. Curve i owns four entries of curves from 4 * i,
// ends[i] and, only with constantSpeed, kSegments entries of segments. The segment lengths restart
// at zero for each curve, while ends run on along the whole path.
struct PathShape {
    std::vector<Point> curves;    // 4 points per curve
    std::vector<float> ends;      // cumulative length at the end of each curve
    std::vector<float> segments;  // per curve, kSegments cumulative arc lengths (constant speed)
    bool constantSpeed = true, closed = false;

    float total() const { return ends.empty() ? 0 : ends.back(); }

    // Finds the curve holding distance s, then the parameter within it. Needs at least one curve,
    // which buildShape guarantees when it returns true.
    void locate(float s, Point* point, float* tangentDegrees) const {
        size_t n = ends.size();
        float length = total();
        if (closed && length > 0) {
            // fmod keeps the sign, so on a path of length 10 a distance of -3 stays -3 and needs
            // the length added to become 7.
            s = std::fmod(s, length);
            if (s < 0) s += length;
        } else {
            s = std::clamp(s, 0.f, length);
        }
        // With ends 4 and 10, s = 6 selects the second curve with start 4, span 6 and local 2;
        // without constant speed t is then 2 / 6.
        size_t curve = 0;
        while (curve + 1 < n && s > ends[curve]) ++curve;
        float start = curve ? ends[curve - 1] : 0, span = ends[curve] - start;
        float local = s - start, t;
        if (!constantSpeed || span <= 0) {
            t = span > 0 ? local / span : 0;
        } else {
            const float* seg = &segments[curve * kSegments];
            int k = 0;
            while (k + 1 < kSegments && local > seg[k]) ++k;
            float segStart = k ? seg[k - 1] : 0, segSpan = seg[k] - segStart;
            // Segments are equal steps of t, so halfway through the segment k = 3 gives t = 3.5 /
            // 16.
            t = (k + (segSpan > 0 ? (local - segStart) / segSpan : 0)) / kSegments;
        }
        t = std::clamp(t, 0.f, 1.f);
        *point = bezier(&curves[curve * 4], t);
        Point d = bezierTangent(&curves[curve * 4], t);
        *tangentDegrees = atan2Deg(d.y, d.x);
    }
};

// Poses the path's vertices into self->world, a buffer kept on the constraint and overwritten by
// each call, and cuts them into curves. Returns false when the points do not make up a single
// curve.
bool buildShape(spPathConstraint* self, const spPathAttachment* path, PathShape* shape) {
    int length = path->worldVerticesLength;
    int points = length / 2;
    if (points < 3) return false;
    std::vector<float>& world = self->world;
    world.assign((size_t)length, 0.f);
    spVertexAttachment_computeWorldVertices(path, self->target, 0, length, world.data(), 0, 2);
    // The index wraps so that the last curve of a closed path ends at the first point: with 6
    // points, curve 1 reads points 4, 5, 0 and 1.
    auto at = [&](int k) { k %= points; return Point{world[2 * (size_t)k], world[2 * (size_t)k + 1]}; };
    // Nine points make three curves when closed and two when open; an open path leaves its first
    // and last handles unused.
    int curves = path->closed ? points / 3 : points / 3 - 1;
    if (curves <= 0) return false;
    shape->closed = path->closed;
    shape->constantSpeed = path->constantSpeed;
    for (int i = 0; i < curves; ++i) {
        Point p[4] = {at(3 * i + 1), at(3 * i + 2), at(3 * i + 3), at(3 * i + 4)};
        shape->curves.insert(shape->curves.end(), p, p + 4);
        float end;
        if (path->constantSpeed) {
            float sum = 0;
            Point prev = p[0];
            for (int k = 1; k <= kSegments; ++k) {
                Point q = bezier(p, (float)k / kSegments);
                sum += std::hypot(q.x - prev.x, q.y - prev.y);
                shape->segments.push_back(sum);
                prev = q;
            }
            end = (i ? shape->ends.back() : 0) + sum;
        } else {
            // The attachment's lengths are cumulative. A curve without an entry repeats the
            // previous end, so it spans nothing.
            end = (size_t)i < path->lengths.size() ? path->lengths[i] : (i ? shape->ends.back() : 0);
        }
        shape->ends.push_back(end);
    }
    return true;
}

}  // namespace

void spIkConstraint_apply(spIkConstraint* self) {
    if (self->bones.size() == 1) applyIkOne(self->bones[0], self->target, self->mix);
    else if (self->bones.size() == 2) applyIkTwo(self->bones[0], self->bones[1], self->target, self->bendDirection, self->mix);
}

void spTransformConstraint_apply(spTransformConstraint* self) {
    for (spBone* bone : self->bones) {
        if (self->data->local) transformLocal(self, bone);
        else transformWorld(self, bone);
    }
}

// Walks the bones with a running distance s along the path. Bones stay untouched if the slot holds
// no path, neither mix is positive or the path yields no curve.
void spPathConstraint_apply(spPathConstraint* self) {
    const spAttachment* attachment = self->target->attachment;
    if (!attachment || attachment->type != SP_ATTACHMENT_PATH) return;
    if (self->rotateMix <= 0 && self->translateMix <= 0) return;
    const spPathConstraintData* data = self->data;
    PathShape shape;
    if (!buildShape(self, static_cast<const spPathAttachment*>(attachment), &shape)) return;
    float total = shape.total();
    float s = data->positionMode == SP_POSITION_MODE_PERCENT ? self->position * total : self->position;
    for (spBone* bone : self->bones) {
        float boneLength = bone->data->length;
        // On a path of length 200, a bone of length 30 with spacing 5 takes 35 in length mode,
        // while spacing 0.1 in percent mode takes 20.
        float space = data->spacingMode == SP_SPACING_MODE_LENGTH    ? boneLength + self->spacing
                      : data->spacingMode == SP_SPACING_MODE_PERCENT ? self->spacing * total
                                                                      : self->spacing;
        Point p, next;
        float tangent, unused;
        shape.locate(s, &p, &tangent);
        // This is the point the next bone gets in its own pass, so chained bones aim at each
        // other's places; the last bone aims one space further on.
        shape.locate(s + space, &next, &unused);
        if (self->translateMix != 0) {
            bone->worldX += (p.x - bone->worldX) * self->translateMix;
            bone->worldY += (p.y - bone->worldY) * self->translateMix;
        }
        if (self->rotateMix != 0) {
            float direction = data->rotateMode == SP_ROTATE_MODE_TANGENT ? tangent : atan2Deg(next.y - p.y, next.x - p.x);
            if (data->rotateMode == SP_ROTATE_MODE_CHAIN_SCALE) {
                float current = boneLength * spBone_getWorldScaleX(bone);
                if (current > kEpsilon) {
                    // A gap of 60 for a bone now 50 long gives a factor of 1.2 at full mix and 1.1
                    // at mix 0.5.
                    float k = 1 + (std::hypot(next.x - p.x, next.y - p.y) / current - 1) * self->rotateMix;
                    bone->a *= k, bone->c *= k;
                }
            }
            rotateWorld(bone, wrap180(direction + data->offsetRotation - atan2Deg(bone->c, bone->a)) * self->rotateMix);
        }
        bone->appliedValid = false;
        // s may run past the end of the path; locate wraps or clamps it at each lookup.
        s += space;
    }
}

}  // namespace spine
