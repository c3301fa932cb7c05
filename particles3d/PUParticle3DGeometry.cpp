/*
 * Builds the vertices and indices of particle quads, boxes and spheres on the CPU. Quads are
 * rebuilt whole each time, with axes taken from the camera, the settings or the particle. Boxes
 * and spheres keep fixed indices, filled in beforehand for a number of shapes, and have only their
 * vertices rewritten; spheres start from a unit template. Each builder resets the bounds and grows
 * them only when the view asks for it. The box and sphere builders return how many particles they
 * wrote, which can be fewer than were passed in.
 */
#include "particles3d/PUParticle3DGeometry.h"

#include "particles3d/PUParticle3D.h"

#include <cmath>

namespace engine {

namespace {

// Values of PUBillboardSettings::type. The two common types set the axes once for the whole batch,
// the self and shape types once per particle; another value keeps the camera's axes.
constexpr int kOrientedCommon = 1, kOrientedSelf = 2, kOrientedShape = 3, kPerpendicularCommon = 4,
              kPerpendicularSelf = 5;
constexpr int kRotateVertices = 1;

// The matrix is stored by columns, so column 2 is elements 8 to 10.
Vec3 column(const Mat4& m, int c) { return {m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]}; }

void premultiply(PUParticle3D& p) {
    p.color.x *= p.color.w;
    p.color.y *= p.color.w;
    p.color.z *= p.color.w;
}

Vec2 xy(Vec3 v) { return {v.x, v.y}; }

// The transform of a perpendicular_self quad: rotation only, scale divided out of its columns.
Mat4 rotationOnly(const Mat4& transform) {
    Mat4 t = transform;
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    t.decompose(&scale, &rotation, &translation);
    t.m[12] = t.m[13] = t.m[14] = 0;
    const float s[3] = {scale.x, scale.y, scale.z};
    // A column whose scale is 0 is left as it is, which avoids a division by zero.
    for (int c = 0; c < 3; ++c)
        if (s[c] != 0)
            for (int r = 0; r < 3; ++r) t.m[4 * c + r] /= s[c];
    return t;
}

struct QuadAxes {
    Vec3 right, up, backward;
};

// Replaces only the axes its type defines. The axes object is shared by the batch, so what a case
// does not set comes from the camera: oriented_self needs that backward axis to find its right
// axis.
void orientForParticle(int type, const PUBillboardSettings& s, const PUParticle3D& p, QuadAxes& a) {
    switch (type) {
    case kOrientedSelf:
        a.up = p.direction.normalized();
        a.right = p.direction.cross(a.backward).normalized();
        break;
    case kPerpendicularSelf: {
        const Vec3 d = p.initialDirection.normalized();
        a.right = s.commonUpVector.cross(d).normalized();
        a.up = s.commonUpVector.normalized();
        a.backward = d;
        break;
    }
    case kOrientedShape:
        a.up = Vec3{p.orientation.x, p.orientation.y, p.orientation.z}.normalized();
        a.right = a.up.cross(a.backward).normalized();
        break;
    default:
        break;
    }
}

}  // namespace

void PUParticle3DIndices::setWidthFor(std::uint64_t vertexCount) {
    // 65536 vertices still fit 16 bits, since the highest index is then 65535; one more needs 32
    // bits.
    const bool wide = vertexCount > 0x10000;
    if (wide == wide_) return;
    wide_ = wide;
    const std::size_t count = size_;
    size_ = 0;
    narrow16_.clear();
    wide32_.clear();
    // The count survives a change of width but the values do not: the new array starts as zeros
    // and has to be filled again.
    resize(count);
}

void PUParticle3DIndices::resize(std::size_t count) {
    size_ = count;
    if (wide_) wide32_.resize(count);
    else narrow16_.resize(count);
}

Mat4 RotationAbout(Vec3 axis, float radians) {
    const Vec3 n = axis.normalized();
    if (n.x == 0 && n.y == 0 && n.z == 0) return Mat4::identity();
    // A quaternion takes half the angle: a quarter turn about 0 0 2 normalizes the axis to 0 0 1
    // and gives 0 0 0.707 0.707. An axis that normalizes to zero gives no turn.
    const float s = std::sin(radians / 2);
    return Mat4::rotation({n.x * s, n.y * s, n.z * s, std::cos(radians / 2)});
}

void DeterminePUQuadUV(const PUBillboardSettings& s, PUParticle3D& p) {
    // With a single cell, the particle keeps the rectangle it already has.
    if (s.rows == 1 && s.columns == 1) return;
    const std::uint16_t k = p.textureCoordsCurrent;
    std::uint16_t row = std::uint16_t(k / s.columns);
    const std::uint16_t col = std::uint16_t(k - s.columns * row);
    // Cells count from the top row while v grows upwards, so the row is flipped. On a 4 by 4 sheet
    // with steps of 0.25, cell 5 is column 1 of row 1, which becomes row 2: lbUV is 0.25 0.5 and
    // rtUV 0.5 0.75. The cell must be below rows * columns, or the unsigned row wraps.
    row = std::uint16_t(s.rows - row - 1);
    p.lbUV = {col * s.columnStep, row * s.rowStep};
    p.rtUV = {p.lbUV.x + s.columnStep, p.lbUV.y + s.rowStep};
}

void BuildPUQuadGeometry(PUBillboardSettings& s, const std::vector<PUParticle3D*>& particles,
                         const PUParticle3DView& view, std::vector<Particle3DVertex>& vertices,
                         PUParticle3DIndices& indices, AABB& bounds) {
    const std::size_t alive = particles.size();
    // Vertices and indices are sized together, 4 and 6 to a quad, so testing the vertices covers
    // both.
    if (vertices.size() < 4 * alive) {
        vertices.resize(4 * alive);
        indices.resize(6 * alive);
    }
    // The columns of the inverse view are the camera's right, up and backward axes; quads built on
    // them face the camera.
    QuadAxes axes{column(view.viewInverse, 0), column(view.viewInverse, 1), column(view.viewInverse, 2)};
    const Vec2 origin = PUBillboardSettings::originFactors(s.origin);
    if (s.type == kPerpendicularCommon) {
        axes.up = s.commonUpVector.normalized();
        axes.right = axes.up.cross(s.commonDirection).normalized();
        axes.backward = s.commonDirection;
    } else if (s.type == kOrientedCommon) {
        axes.up = s.commonDirection.normalized();
        axes.right = axes.up.cross(axes.backward).normalized();
    }
    const bool perpendicularSelf = s.type == kPerpendicularSelf;
    const Mat4 t = perpendicularSelf ? rotationOnly(view.transform) : view.transform;
    bounds.reset();
    std::uint32_t v = 0;
    std::size_t i = 0;
    for (PUParticle3D* p : particles) {
        DeterminePUQuadUV(s, *p);
        orientForParticle(s.type, s, *p, axes);
        const Vec3 hw = axes.right * (0.5f * p->width);
        const Vec3 hh = axes.up * (0.5f * p->height);
        // Moves the quad so that its chosen origin, rather than always its centre, sits on the
        // particle's position.
        const Vec3 offset = hw * origin.x + hh * origin.y;
        if (view.premultiply) premultiply(*p);
        // Lower left, lower right, upper left, upper right; the texture coordinates and the
        // indices below rely on this order.
        const Vec3 corners[4] = {offset - hw - hh, hw - hh + offset, hh - hw + offset, hw + hh + offset};
        const Vec2 uvs[4] = {p->lbUV, {p->rtUV.x, p->lbUV.y}, {p->lbUV.x, p->rtUV.y}, p->rtUV};
        const float theta = -p->zRotation;
        Mat4 rotation;
        if (s.rotationType == kRotateVertices)
            rotation = perpendicularSelf ? t * RotationAbout(p->initialDirection, theta) : RotationAbout(axes.backward, theta);
        else if (perpendicularSelf)
            rotation = t;
        // Texture coordinates turn about their rectangle's centre; unturned ones are kept.
        const bool turnsTexture = s.rotationType != kRotateVertices && theta != 0;
        const Vec2 centre = (p->lbUV + p->rtUV) * 0.5f;
        const float c = turnsTexture ? std::cos(theta) : 1, sn = turnsTexture ? std::sin(theta) : 0;
        // A perpendicular_self quad goes through the matrix even when its vertices are not turned,
        // because the system's rotation is in it. Otherwise, with no vertex rotation, the corners
        // are used as they are.
        const bool rotates = s.rotationType == kRotateVertices || perpendicularSelf;
        for (int k = 0; k < 4; ++k) {
            Particle3DVertex& out = vertices[v + k];
            out.position = p->position + (rotates ? rotation.transformVector(corners[k]) : corners[k]);
            if (turnsTexture) {
                // For the full rectangle and a zRotation of a quarter turn, corner 0 0 is -0.5
                // -0.5 from the centre and ends at 0 1.
                const Vec2 d = uvs[k] - centre;
                out.uv = Vec2{d.x * c - d.y * sn, d.x * sn + d.y * c} + centre;
            } else {
                out.uv = uvs[k];
            }
            out.color = p->color;
            if (view.gatherBounds) bounds.updateMinMax(out.position);
        }
        // Two triangles that share the diagonal from lower left to upper right, both wound the
        // same way.
        const std::uint32_t quad[6] = {v, v + 1, v + 3, v, v + 3, v + 2};
        indices.setRun(i, quad);
        i += 6;
        v += 4;
    }
    // Trimmed to the living particles. With none alive both arrays end up empty, which submitDraw
    // takes as nothing to draw.
    vertices.resize(v);
    indices.resize(i);
}

void FillPUBoxIndices(PUParticle3DIndices& indices, std::uint32_t boxes) {
    static constexpr std::uint8_t kBox[36] = {0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6,
                                              5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1};
    // Eight shared corners and 12 triangles per box. Each box adds 8 times its number, so a table
    // entry of 1 becomes 17 in box 2. The index width must already suit 8 * boxes vertices.
    indices.resize(std::size_t(36) * boxes);
    for (std::uint32_t b = 0; b < boxes; ++b)
        for (int k = 0; k < 36; ++k) indices.set(std::size_t(36) * b + k, 8 * b + kBox[k]);
}

std::uint32_t BuildPUBoxVertices(const std::vector<PUParticle3D*>& particles, const PUParticle3DView& view,
                                 std::vector<Particle3DVertex>& vertices, AABB& bounds) {
    struct Corner {
        float x, y, z, u, v;
    };
    static constexpr Corner kCorners[8] = {{-1, -1, 1, 0, 0.75f}, {1, -1, 1, 0, 0.25f},  {1, 1, 1, 0.5f, 0.25f},
                                           {-1, 1, 1, 0.5f, 0.75f}, {1, -1, -1, 0, 0},    {-1, -1, -1, 0, 1},
                                           {-1, 1, -1, 0.5f, 1},   {1, 1, -1, 0.5f, 0}};
    const Vec3 backward = column(view.viewInverse, 2);
    bounds.reset();
    // The vertex array is not grown here: its size sets the limit, and particles beyond it are
    // left out.
    const std::uint32_t room = std::uint32_t(vertices.size() / 8);
    std::uint32_t b = 0;
    for (PUParticle3D* p : particles) {
        if (b == room) break;
        if (view.premultiply) premultiply(*p);
        const Vec3 half{0.5f * p->width, 0.5f * p->height, 0.5f * p->depth};
        const Mat4 r = RotationAbout(backward, p->zRotation);
        for (int k = 0; k < 8; ++k) {
            const Corner& c = kCorners[k];
            Particle3DVertex& out = vertices[8 * b + k];
            out.position = p->position + Vec3{c.x * half.x, c.y * half.y, c.z * half.z};
            // zRotation turns only the texture coordinates; the corners stay aligned with the
            // axes.
            out.uv = xy(r.transformVector({c.u, c.v, 0}));
            out.color = p->color;
            if (view.gatherBounds) bounds.updateMinMax(out.position);
        }
        ++b;
    }
    return b;
}

void BuildPUSphereTemplate(std::uint16_t rings, std::uint16_t segments, std::uint32_t spheres,
                           std::vector<Particle3DVertex>& out, PUParticle3DIndices& indices) {
    const float ringStep = float(M_PI) / rings;
    const float segmentStep = 2 * float(M_PI) / segments;
    // The first and last vertex of a ring share a position, so that u can run from 0 to 1 without
    // a jump. With 4 rings and 8 segments a sphere has 5 * 9 = 45 vertices and 4 * 9 * 6 = 216
    // indices. Both counts must be at least 1, as they are divisors.
    const std::uint32_t perSphere = std::uint32_t(rings + 1) * (segments + 1);
    out.clear();
    out.reserve(std::size_t(perSphere) * spheres);
    indices.resize(std::size_t(spheres) * rings * (segments + 1) * 6);
    std::size_t i = 0;
    // The same sphere is repeated for each slot, so BuildPUSphereVertices can read the template at
    // the very index it writes; only the indices differ, by perSphere per copy.
    for (std::uint32_t s = 0; s < spheres; ++s)
        for (std::uint32_t r = 0; r <= rings; ++r) {
            const float r0 = std::sin(r * ringStep), y0 = std::cos(r * ringStep);
            for (std::uint32_t g = 0; g <= segments; ++g) {
                out.push_back({{r0 * std::sin(g * segmentStep), y0, r0 * std::cos(g * segmentStep)},
                               {float(g) / segments, 1 - float(r) / rings},
                               {1, 1, 1, 1}});
                // The last ring has no ring below it to join, so it adds vertices but no
                // triangles.
                if (r == rings) continue;
                const std::uint32_t m = s * perSphere + r * (segments + 1) + g;
                const std::uint32_t six[6] = {m + segments + 1, m, m + segments, m + segments + 1, m + 1, m};
                indices.setRun(i, six);
                i += 6;
            }
        }
}

std::uint32_t BuildPUSphereVertices(const std::vector<PUParticle3D*>& particles, const PUParticle3DView& view,
                                    const std::vector<Particle3DVertex>& templ, std::uint32_t perSphere,
                                    std::vector<Particle3DVertex>& vertices, AABB& bounds) {
    const Vec3 backward = column(view.viewInverse, 2);
    bounds.reset();
    // Limited by the shorter of the two arrays; a perSphere of 0 gives no room instead of dividing
    // by zero.
    const std::uint32_t room = perSphere ? std::uint32_t(std::min(templ.size(), vertices.size()) / perSphere) : 0;
    std::uint32_t k = 0;
    for (PUParticle3D* p : particles) {
        if (k == room) break;
        if (view.premultiply) premultiply(*p);
        // The template has radius 1, so half the width makes the width the diameter; height and
        // depth are not used.
        const float scale = 0.5f * p->width;
        // Applied from right to left: scaled, turned about its own centre, then moved to the
        // particle.
        const Mat4 model = Mat4::translation(p->position.x, p->position.y, p->position.z) *
                           Mat4::rotation(p->orientation) * Mat4::scale(scale, scale, scale);
        const Mat4 u = RotationAbout(backward, p->zRotation);
        for (std::uint32_t i = 0; i < perSphere; ++i) {
            const std::size_t at = std::size_t(k) * perSphere + i;
            const Particle3DVertex& t = templ[at];
            Particle3DVertex& out = vertices[at];
            out.position = model.transformPoint(t.position);
            out.uv = xy(u.transformVector({t.uv.x, t.uv.y, 0}));
            out.color = p->color;
            if (view.gatherBounds) bounds.updateMinMax(out.position);
        }
        ++k;
    }
    return k;
}

}  // namespace engine
