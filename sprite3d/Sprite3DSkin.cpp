/*
 * Builds skins from bone names and moves the vertices of mesh records in place. The vertex work
 * relies on a layout derived from the record's own attribute list, and takes the position to be
 * the first three floats of each vertex. normalMatrixOf makes the second matrix that
 * transformMeshRecord expects for the normals.
 */
#include "sprite3d/Sprite3DSkin.h"

#include <cmath>

#include "engine/3d/Bone3D.h"
#include "engine/3d/MeshSkin.h"
#include "sprite3d/Skeleton3D.h"

namespace engine {

MeshSkin* createSkinForSkeleton(const Skeleton3D& skeleton, const std::vector<std::string>& boneNames,
                                const std::vector<Mat4>& invBindPoses) {
    std::vector<Bone3D*> bones;
    bones.reserve(boneNames.size());
    for (const std::string& name : boneNames) {
        Bone3D* bone = skeleton.getBoneByName(name);
        bones.push_back(bone ? bone : Bone3D::create(name));
    }
    return MeshSkin::create(bones, invBindPoses);
}

int VertexLayout::offsetOf(int attribute) const {
    for (const auto& [kind, offset] : offsets)
        if (kind == attribute) return offset;
    return -1;
}

// Attributes are packed in list order, so each starts where the previous one ended. Sizes of 12,
// 12 and 8 bytes give offsets 0, 3 and 6 and a vertex of 8 floats.
VertexLayout vertexLayoutOf(const MeshData& record) {
    VertexLayout layout;
    for (const MeshVertexAttrib& attrib : record.attribs) {
        layout.offsets.push_back({attrib.vertexAttrib, layout.floatsPerVertex});
        layout.floatsPerVertex += attrib.attribSizeBytes / 4;
    }
    return layout;
}

void transformMeshRecord(MeshData& record, const Mat4& m, const Mat4& n) {
    const VertexLayout layout = vertexLayoutOf(record);
    const auto stride = static_cast<std::size_t>(layout.floatsPerVertex);
    const int normalAt = layout.offsetOf(kAttribNormal);
    // A normal that would run past the end of the vertex is left alone, since writing it would
    // spill into the next one.
    const bool hasNormal = normalAt >= 0 && static_cast<std::size_t>(normalAt) + 3 <= stride;
    if (stride < 3) return;
    // With 8 floats per vertex, a buffer of 20 floats has two vertices moved and its last 4 floats
    // untouched.
    for (std::size_t v = 0; (v + 1) * stride <= record.vertex.size(); ++v) {
        float* at = record.vertex.data() + v * stride;
        const Vec3 p = m.transformPoint({at[0], at[1], at[2]});
        at[0] = p.x, at[1] = p.y, at[2] = p.z;
        if (!hasNormal) continue;
        float* normal = at + normalAt;
        // For an affine m the matrix from normalMatrixOf has no translation, so treating the
        // normal as a point adds none. The length is not restored: a uniform scale of 2 halves it.
        const Vec3 q = n.transformPoint({normal[0], normal[1], normal[2]});
        normal[0] = q.x, normal[1] = q.y, normal[2] = q.z;
    }
}

bool isNearIdentity(const Mat4& m) {
    const Mat4 identity;
    // Elements 3, 7, 11 and 15, the bottom row, are not compared.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14})
        if (std::fabs(m.m[i] - identity.m[i]) > 1e-6f) return false;
    return true;
}

Mat4 normalMatrixOf(const Mat4& m) {
    const Mat4 inverse = m.inverse();
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out.m[c * 4 + r] = inverse.m[r * 4 + c];
    return out;
}

}  // namespace engine
