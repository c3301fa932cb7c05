#pragma once
// Skins and vertex layouts of a model's meshes as a 3D sprite builds them.
#include <string>
#include <vector>

#include "engine/3d/Bundle3DData.h"

namespace engine {

class MeshSkin;
class Skeleton3D;

// The part's bones by name; a name the skeleton lacks gets a bone of its own at the identity,
// so the palette rows stay where the vertices' blend indices expect them.
MeshSkin* createSkinForSkeleton(const Skeleton3D& skeleton, const std::vector<std::string>& boneNames,
                                const std::vector<Mat4>& invBindPoses);

// Where each attribute of a mesh record starts, in floats, by its own attribute list.
struct VertexLayout {
    int floatsPerVertex = 0;
    std::vector<std::pair<int, int>> offsets;  // attribute kind, float offset
    // -1 when the record has no such attribute.
    int offsetOf(int attribute) const;
};
VertexLayout vertexLayoutOf(const MeshData& record);

// Positions by m, normals by n, every whole vertex of the record.
void transformMeshRecord(MeshData& record, const Mat4& m, const Mat4& n);
bool isNearIdentity(const Mat4& m);
// The transpose of the inverse: what carries normals along with m.
Mat4 normalMatrixOf(const Mat4& m);

}  // namespace engine
