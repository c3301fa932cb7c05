/*
 * Matches a sprite's polygon to a Spine attachment. For regions it computes bone-space positions
 * into a list on the attachment and leaves the polygon's vertices where they are; for meshes it
 * builds a new polygon for the sprite and new UVs for the mesh; for mesh slaves it moves the
 * polygon's own vertices. The two functions at the end choose the path from the attachment's type.
 * Each path checks its input before it writes, so a false result leaves the attachment's output
 * arrays as they were.
 */
#include "spinenode/AttachmentFit.h"

#include <cmath>
#include <vector>

#include "engine/2d/PolygonInfo.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "spinenode/AttachmentSprite.h"

namespace spine {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The region attachment's placement of every polygon vertex, in bone space.
bool regionPlacement(AttachmentSprite& sprite, const spRegionAttachment& region, std::vector<float>* out) {
    engine::SpriteFrame* frame = sprite.peekSpriteFrame();
    // Both original sizes are divisors below, so a zero would spread infinities or NaNs into the
    // vertices. A sprite without a frame takes the same exit.
    if (!frame || region.regionOriginalWidth == 0 || region.regionOriginalHeight == 0) {
        engine::logErrorDebug("Spine: region %s has no size, its sprite is not placed", region.name.c_str());
        return false;
    }
    const engine::Size original = frame->getOriginalSize();
    // Scale from frame pixels to bone units. With width 50, regionOriginalWidth 100 and scaleX 1,
    // sx is 0.5; a vertex at x = 100 of a 100 wide frame without offset then gives lx = (100 - 50)
    // * 0.5 = 25.
    const float sx = region.width / region.regionOriginalWidth * region.scaleX;
    const float sy = region.height / region.regionOriginalHeight * region.scaleY;
    const float r = region.rotation * kDegreesToRadians, c = std::cos(r), s = std::sin(r);
    engine::PolygonInfo& polygon = sprite.polygon();
    out->resize(std::size_t(polygon.vertCount) * 2);
    for (int i = 0; i < polygon.vertCount; ++i) {
        // The order is fixed: centre on the untrimmed frame, scale, rotate, then translate. The
        // polygon is read and not written, so repeated calls give the same placement.
        const float lx = (polygon.verts[i].x - original.width * 0.5f + region.regionOffsetX) * sx;
        const float ly = (polygon.verts[i].y - original.height * 0.5f + region.regionOffsetY) * sy;
        (*out)[std::size_t(i) * 2] = lx * c - ly * s + region.x;
        (*out)[std::size_t(i) * 2 + 1] = lx * s + ly * c + region.y;
    }
    return true;
}

bool fitMesh(AttachmentSprite& sprite, spMeshAttachment& mesh) {
    engine::SpriteFrame* frame = sprite.peekSpriteFrame();
    engine::Texture2D* texture = sprite.getTexture();
    if (!frame || !texture) return false;
    const engine::Rect rect = frame->getRect();
    const engine::Vec2 offset = frame->getOffset();
    const engine::Size original = frame->getOriginalSize();
    // Margins trimmed off the original image, in pixels. The frame offset runs from the centre
    // with y up: original width 100, rect width 60 and offset.x 5 give left = 50 - 30 + 5 = 25. A
    // positive offset.y widens the bottom margin and narrows the top one.
    const int left = int(original.width * 0.5f - rect.size.width * 0.5f + offset.x);
    const int bottom = int(original.height * 0.5f - rect.size.height * 0.5f + offset.y);
    const int top = int(original.height * 0.5f - rect.size.height * 0.5f - offset.y);
    const int rw = int(mesh.regionOriginalWidth), rh = int(mesh.regionOriginalHeight);
    const std::size_t n = mesh.regionUVs.size() / 2;
    std::vector<int> positions(n * 2), points(n * 2), triangles(mesh.triangles.begin(), mesh.triangles.end());
    for (std::size_t i = 0; i < n; ++i) {
        // Region UVs become pixels of the untrimmed image, with py counted down from the top.
        const float px = mesh.regionUVs[i * 2] * float(rw), py = mesh.regionUVs[i * 2 + 1] * float(rh);
        positions[i * 2] = int(px);
        positions[i * 2 + 1] = int(py);
        if (!frame->isRotated()) {
            // Removing the trimmed margin and adding the rect's origin gives the texel: px 40,
            // left 25 and an origin at 200 give 215.
            points[i * 2] = int(rect.origin.x + px - float(left));
            points[i * 2 + 1] = int(rect.origin.y + py - float(top));
        } else {
            // In a rotated frame the image's height runs along the texture's x, so the distance
            // from the bottom edge (rh - py) selects the column and px selects the row. That is
            // why the bottom margin is used here in place of the top one.
            points[i * 2] = int(float(rh) - py + rect.origin.x - float(bottom));
            points[i * 2 + 1] = int(rect.origin.y + px - float(left));
        }
    }
    engine::PolygonInfo polygon;
    const engine::Size textureSize(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    if (!engine::initializePolygonInfo(textureSize, rect, original, positions, points, triangles, polygon, false))
        return false;
    // Resized after the polygon was built, so a failure keeps the old UVs. The loop relies on the
    // polygon having one vertex per mesh vertex, in the same order.
    mesh.uvs.resize(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        mesh.uvs[i * 2] = polygon.verts[i].u;
        mesh.uvs[i * 2 + 1] = polygon.verts[i].v;
    }
    // Must follow the UV copy, because the sprite takes the polygon's contents over.
    sprite.replacePolygon(polygon);
    return true;
}

// V = M * P + t from three samples, false when they lie on one line.
struct Affine {
    float a, b, c, d, tx, ty;
};
// Solves the 2x2 part from two edge vectors by Cramer's rule, then gets the translation from the
// first sample. For P (0,0), (1,0), (0,1) and V (5,5), (7,5), (5,8), det is 1, a is 2, d is 3, b
// and c are 0 and the translation is (5,5).
bool solveAffine(const float p[3][2], const float v[3][2], Affine* m) {
    const float p1x = p[1][0] - p[0][0], p1y = p[1][1] - p[0][1];
    const float p2x = p[2][0] - p[1][0], p2y = p[2][1] - p[1][1];
    const float det = p1x * p2y - p2x * p1y;
    // det is twice the signed area of the sample triangle; near zero the divisions below would
    // blow up.
    if (std::fabs(det) < 1e-6f) return false;
    const float v1x = v[1][0] - v[0][0], v1y = v[1][1] - v[0][1];
    const float v2x = v[2][0] - v[1][0], v2y = v[2][1] - v[1][1];
    m->a = (v1x * p2y - v2x * p1y) / det;
    m->b = (p1x * v2x - p2x * v1x) / det;
    m->c = (v1y * p2y - v2y * p1y) / det;
    m->d = (p1x * v2y - p2x * v1y) / det;
    m->tx = v[0][0] - m->a * p[0][0] - m->b * p[0][1];
    m->ty = v[0][1] - m->c * p[0][0] - m->d * p[0][1];
    return true;
}

bool fitMeshSlave(AttachmentSprite& slave, spMeshAttachment& mesh) {
    // The vertices of a weighted mesh are stored per bone with weights, so they cannot be read as
    // plain x, y pairs.
    if (!mesh.bones.empty()) {
        engine::logErrorDebug("weight mesh :%s can't config slave attachment!", mesh.name.c_str());
        return false;
    }
    engine::SpriteFrame* frame = slave.peekSpriteFrame();
    const int n = mesh.worldVerticesLength;
    const float rw = mesh.regionOriginalWidth, rh = mesh.regionOriginalHeight;
    // Vertex indices spread over the first part of the mesh: n counts floats, so n = 24 means 12
    // vertices and gives samples 0, 3 and 7.
    const int samples[3] = {0, (n / 2 - 1) / 3, (n - 2) / 3};
    float p[3][2], v[3][2];
    Affine m{};
    bool usable = frame && rw != 0 && rh != 0 && n >= 6 && mesh.regionUVs.size() >= std::size_t(n) &&
                  mesh.vertices.size() >= std::size_t(n);
    for (int k = 0; usable && k < 3; ++k) {
        const std::size_t i = std::size_t(samples[k]) * 2;
        // Samples are taken relative to the region's centre with y up, like qx and qy below. For a
        // 100 by 80 region, UV (0,0) becomes (-50, 40).
        p[k][0] = mesh.regionUVs[i] * rw - rw * 0.5f;
        p[k][1] = rh * 0.5f - mesh.regionUVs[i + 1] * rh;
        v[k][0] = mesh.vertices[i];
        v[k][1] = mesh.vertices[i + 1];
    }
    // The samples are filled in when usable holds, so it has to be tested before solveAffine reads
    // them.
    if (!usable || !solveAffine(p, v, &m)) {
        engine::logErrorDebug("Spine: mesh %s gives no slave placement", mesh.name.c_str());
        return false;
    }
    const engine::Size original = frame->getOriginalSize();
    engine::PolygonInfo& polygon = slave.polygon();
    mesh.slaveVertices.resize(std::size_t(polygon.vertCount) * 2);
    for (int i = 0; i < polygon.vertCount; ++i) {
        const float qx = (polygon.verts[i].x - original.width * 0.5f) * (mesh.width / rw);
        const float qy = (polygon.verts[i].y - original.height * 0.5f) * (mesh.height / rh);
        const float x = m.a * qx + m.b * qy + m.tx, y = m.c * qx + m.d * qy + m.ty;
        // The polygon's frame-space position is replaced by the mapped one, so the input of this
        // mapping is gone afterwards; slaveVertices keeps a copy of the result.
        mesh.slaveVertices[std::size_t(i) * 2] = polygon.verts[i].x = x;
        mesh.slaveVertices[std::size_t(i) * 2 + 1] = polygon.verts[i].y = y;
    }
    // The vertices were written through a reference, so the sprite has to be told.
    slave.polygonChanged();
    return true;
}

}  // namespace

bool fitAttachmentSprite(AttachmentSprite& sprite, spAttachment& attachment) {
    switch (attachment.type) {
        case SP_ATTACHMENT_REGION: {
            auto& region = static_cast<spRegionAttachment&>(attachment);
            // A region's own sprite and its slave share the same calculation and differ in the
            // list that receives it.
            return regionPlacement(sprite, region, &region.replaceVertices);
        }
        case SP_ATTACHMENT_MESH:
        case SP_ATTACHMENT_LINKED_MESH: return fitMesh(sprite, static_cast<spMeshAttachment&>(attachment));
        default: return false;
    }
}

bool fitSlaveSprite(AttachmentSprite& slave, spAttachment& attachment) {
    if (attachment.type == SP_ATTACHMENT_REGION) {
        auto& region = static_cast<spRegionAttachment&>(attachment);
        return regionPlacement(slave, region, &region.slaveVertices);
    }
    if (attachment.type == SP_ATTACHMENT_MESH) return fitMeshSlave(slave, static_cast<spMeshAttachment&>(attachment));
    return false;
}

}  // namespace spine
